#pragma once
// Outgoing mail (password resets). A handler only writes the message as a file in the outbox
// folder, which is quick; without SMTP the operator forwards those files, with SMTP the MailSender
// delivers them in the background, so a slow or silent mail server never holds up a request.
#include <atomic>
#include <functional>
#include <string>

#include "Config.h"

namespace Quillmark::Server {

struct Mail {
  std::string to;
  std::string subject;
  std::string body;
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  // Throws std::runtime_error when the message cannot be handed on.
  virtual void Send(const Mail& mail) = 0;
};

class OutboxMailer final : public Mailer {
 public:
  // `written` runs after each message is in the folder (to wake a sender).
  explicit OutboxMailer(std::string folder, std::string from = "quillmark-server", std::function<void()> written = {})
      : m_folder(std::move(folder)), m_from(std::move(from)), m_written(std::move(written)) {}
  void Send(const Mail& mail) override;

 private:
  std::string m_folder, m_from;
  std::function<void()> m_written;
};

// Hands one finished message to a mail server; throws std::runtime_error with the reason. Gives up
// soon after `cancel` becomes true.
using Delivery =
    std::function<void(const std::string& to, const std::string& message, const std::atomic<bool>& cancel)>;

// SMTP through libcurl, with the configured server, account and sender (TLS required).
Delivery SmtpDelivery(const Config& config);

}  // namespace Quillmark::Server
