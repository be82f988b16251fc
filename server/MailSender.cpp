/*
 * One background thread treats the .eml files in a folder as its queue. Each pass tries the due
 * messages, oldest first, then sleeps until the earliest retry, the next rescan, a wake or the
 * stop. A delivered file is removed, a failed one stays for a later try, and one that is too old
 * is moved aside. Retry counts live in memory by file name, while age comes from the file itself.
 */
#include "MailSender.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace Quillmark::Server {

namespace fs = std::filesystem;

namespace {

constexpr auto kRescan = std::chrono::seconds(30);
constexpr auto kLongestWait = std::chrono::minutes(10);

// The recipient from the message's "To:" header.
std::string Recipient(const std::string& message) {
  std::istringstream lines(message);
  // The blank line ends the headers, so a "To: " in the body is not taken for the recipient.
  for (std::string line; std::getline(lines, line) && line != "\r" && !line.empty();) {
    if (line.rfind("To: ", 0) != 0) continue;
    std::string to = line.substr(4);
    if (!to.empty() && to.back() == '\r') to.pop_back();
    return to;
  }
  return {};
}

MailSender::Clock::time_point Written(const fs::path& path) {
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return MailSender::Clock::now();
  // Carries the file's age over to the other clock: written 40 s ago becomes now minus 40 s.
  return std::chrono::time_point_cast<MailSender::Clock::duration>(written - fs::file_time_type::clock::now() +
                                                                   MailSender::Clock::now());
}

}  // namespace

MailSender::MailSender(std::string folder, Delivery deliver, Timing timing)
    : m_folder(std::move(folder)), m_deliver(std::move(deliver)), m_timing(timing) {
  m_thread = std::thread([this] { Run(); });
}

MailSender::~MailSender() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the mutex so that the thread cannot miss it between testing the condition and
    // going to sleep.
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void MailSender::Wake() {
  {
    std::lock_guard lock(m_mutex);
    m_woken = true;
  }
  m_wake.notify_all();
}

MailSender::Clock::time_point MailSender::Attend(const std::string& path, Clock::time_point now) {
  const std::string name = fs::path(path).filename().string();
  Attempts& attempts = m_attempts[name];
  if (attempts.next > now) return attempts.next;
  if (now - Written(path) > m_timing.giveUpAfter) {
    std::error_code ec;
    fs::create_directories(fs::path(m_folder) / "undeliverable", ec);
    fs::rename(path, fs::path(m_folder) / "undeliverable" / name, ec);
    std::cerr << "quillmark-server: mail " << name << " could not be delivered in time; moved to "
              << (fs::path(m_folder) / "undeliverable").string() << "\n";
    m_attempts.erase(name);
    // The maximum means nothing is left to wait for, so it never shortens the sleep in Run.
    return Clock::time_point::max();
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream message;
  message << in.rdbuf();
  try {
    m_deliver(Recipient(message.str()), message.str(), m_stop);
    std::error_code ec;
    fs::remove(path, ec);
    m_attempts.erase(name);
    return Clock::time_point::max();
  } catch (const std::exception& e) {
    // A failure while stopping is not counted; the file stays in the folder.
    if (m_stop) return Clock::time_point::max();
    // Doubles with each failure up to the cap: a first retry of 30 s gives 30, 60, 120, 240, 480,
    // then 600 s. Limiting the shift to 20 keeps the product from overflowing.
    const auto wait =
        std::min<Clock::duration>(m_timing.firstRetry * (1LL << std::min(attempts.failed, 20)), kLongestWait);
    ++attempts.failed;
    attempts.next = Clock::now() + wait;
    std::cerr << "quillmark-server: mail " << name << " not delivered (attempt " << attempts.failed << "): " << e.what()
              << "; trying again in " << std::chrono::duration_cast<std::chrono::seconds>(wait).count() << " s\n";
    return attempts.next;
  }
}

void MailSender::Run() {
  while (!m_stop) {
    std::vector<std::pair<Clock::time_point, std::string>> pending;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_folder, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".eml")
        pending.emplace_back(Written(entry.path()), entry.path().string());
    std::sort(pending.begin(), pending.end());
    auto next = Clock::now() + kRescan;
    for (const auto& [_, path] : pending) {
      if (m_stop) return;
      next = std::min(next, Attend(path, Clock::now()));
    }
    std::unique_lock lock(m_mutex);
    // A wake that came during the pass has left its flag set, so this returns at once and the
    // folder is read again. Messages still waiting for a retry keep their time.
    m_wake.wait_until(lock, next, [this] { return m_woken || m_stop.load(); });
    m_woken = false;
  }
}

}  // namespace Quillmark::Server
