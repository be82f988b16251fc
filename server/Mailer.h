#pragma once
// Outgoing mail (password resets). SMTP through libcurl when configured; otherwise each message is
// written as a file in an outbox folder for the operator to forward.
#include <memory>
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
  explicit OutboxMailer(std::string folder) : m_folder(std::move(folder)) {}
  void Send(const Mail& mail) override;

 private:
  std::string m_folder;
};

class SmtpMailer final : public Mailer {
 public:
  SmtpMailer(std::string url, std::string user, std::string password, std::string from);
  void Send(const Mail& mail) override;

 private:
  std::string m_url, m_user, m_password, m_from;
};

std::unique_ptr<Mailer> MakeMailer(const Config& config);

}  // namespace Quillmark::Server
