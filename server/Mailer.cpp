/*
 * Writes outgoing messages to the outbox folder and passes finished messages to an SMTP server
 * through libcurl. OutboxMailer::Send checks the header values, formats the message, stores it
 * under a random name and then runs the callback, if there is one. SmtpDelivery reads the password
 * once and returns a function that makes one delivery per call, each with its own curl handle. The
 * two share no state in memory.
 */
#include "Mailer.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Crypto.h"

namespace Quillmark::Server {

namespace {

// Checks nothing itself, so Send must test the address and subject first. The empty line after the
// headers is what starts the body.
std::string Message(const std::string& from, const Mail& mail) {
  std::ostringstream out;
  out << "From: " << from << "\r\nTo: " << mail.to << "\r\nSubject: " << mail.subject
      << "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
      << mail.body << "\r\n";
  return out.str();
}

// Header injection guard: an address or subject never carries a line break.
void CheckHeaderValue(const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos) throw std::runtime_error("line break in a mail header");
}

struct Upload {
  std::string data;
  size_t offset = 0;
};

// libcurl calls this until it returns 0, which ends the upload. The offset never passes the end of
// the data: 100 bytes read through a 64-byte buffer give 64, 36 and then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  size_t n = std::min(size * count, up->data.size() - up->offset);
  std::copy_n(up->data.data() + up->offset, n, buffer);
  up->offset += n;
  return n;
}

}  // namespace

void OutboxMailer::Send(const Mail& mail) {
  CheckHeaderValue(mail.to);
  CheckHeaderValue(mail.subject);
  std::filesystem::create_directories(m_folder);
  // The messages hold reset links: readable by the server's user only.
  std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  const auto name = std::filesystem::path(m_folder) / (RandomHex(8) + ".eml");
  const auto temporary = name.string() + ".tmp";
  {
    // The block closes the stream before the rename, so the .eml name does not appear while the
    // text is still being written.
    std::ofstream out(temporary, std::ios::binary);
    out << Message(m_from, mail);
    if (!out) throw std::runtime_error("cannot write to the outbox " + m_folder);
  }
  std::filesystem::rename(temporary, name);
  if (m_written) m_written();
}

namespace {

// A non-zero result makes libcurl abort the transfer, so curl_easy_perform fails and the delivery
// throws.
int Progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

Delivery SmtpDelivery(const Config& config) {
  std::string password;
  if (!config.smtpPasswordFile.empty()) {
    std::ifstream in(config.smtpPasswordFile);
    std::getline(in, password);
  }
  return [url = config.smtpUrl, user = config.smtpUser, password, from = config.mailFrom](
             const std::string& to, const std::string& message, const std::atomic<bool>& cancel) {
    CheckHeaderValue(to);
    CURL* curl = curl_easy_init();
    if (!curl) throw std::runtime_error("cannot start the mail client");
    Upload upload{message};
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (!user.empty()) {
      curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
      curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    // If the server offers no TLS the transfer fails, instead of going on in plain text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // libcurl calls Progress only when this option is 0; without it a cancel would go unnoticed
    // until a timeout.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancel));
    CURLcode rc = curl_easy_perform(curl);
    // libcurl keeps a pointer to the list, not a copy, so it is freed only after the transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) throw std::runtime_error(std::string("mail not sent: ") + curl_easy_strerror(rc));
  };
}

}  // namespace Quillmark::Server
