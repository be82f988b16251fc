/*
 * Runs the account steps as chains of requests: a reply callback stores what the server gave, then
 * reports through the caller's Done. NetworkData is the shared state in memory and Credentials the
 * copy on disk; KeepSignIn copies from the first to the second, LoadSignIn the other way. Register
 * and SignIn both end in KeepToken, which seals the sign-in before it asks for the user name, so a
 * failed name request does not lose it. Exceptions from storage become error texts, or a log line
 * where no caller is waiting.
 */
#include "online/account/Account.h"

#include <exception>

#include "online/endpoints/ReplyRecords.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/network/ServerResponse.h"
#include "online/room/Retry.h"
#include "platform/Log.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::Account {

namespace {

// Seals the token the sign-in left in NetworkData, then asks who the account is.
void KeepToken(const Done& done);

// Raises `connected` once the reply is readable and before the name is written, so a user-name
// file that cannot be saved reports an error while the client stays connected.
void FetchUserName(const Done& done) {
  AsyncNetwork::instance().MakeRequest("GetInfo",
                                       [done](const std::string& error, const ServerResponse& response) {
                                         if (!error.empty()) return done(error);
                                         const auto* info = response.Get<Network::AccountInfo>();
                                         if (!info) return done("the server's account information cannot be read");
                                         NetworkData::instance().connected = true;
                                         try {
                                           Stored().SaveUserName(info->username);
                                         } catch (const std::exception& e) {
                                           return done(e.what());
                                         }
                                         done({});
                                       },
                                       {});
}

void KeepToken(const Done& done) {
  try {
    KeepSignIn();
  } catch (const std::exception& e) {
    return done(e.what());
  }
  // Reached only when the seal succeeded; otherwise `done` has already had the error.
  FollowRenewals();
  FetchUserName(done);
}

// For paths that already have an error to report: a failed deletion is swallowed so that it cannot
// take that error's place.
void RemoveStored() {
  try {
    Stored().Remove();
  } catch (const std::exception&) {
  }
}

}  // namespace

Credentials Stored() { return Credentials(Platform::DataFolders::PersistentPath()); }

void KeepSignIn() {
  const NetworkData& data = NetworkData::instance();
  const Credentials stored = Stored();
  stored.SaveToken(data.token);
  stored.SaveRefresh(data.refresh);
  stored.SaveDeviceKey(data.deviceKey);
}

// The callback captures nothing and reads NetworkData when it runs, so it stores the newest pair.
// It has no Done to answer, hence the log.
void FollowRenewals() {
  AsyncNetwork::instance().KeepRenewedSignIn([] {
    try {
      KeepSignIn();
    } catch (const std::exception& e) {
      Platform::Log::Error(std::string("The renewed sign-in is not stored: ") + e.what());
    }
  });
}

bool LoadSignIn() {
  const Credentials stored = Stored();
  const std::optional<std::string> token = stored.LoadToken();
  if (!token) return false;
  NetworkData& data = NetworkData::instance();
  // Set before the other two files are read: when one of those throws, the token is already in
  // memory, and SignOut still makes its request.
  data.token = *token;
  // A missing refresh file clears the value in memory, whereas a missing device key file leaves
  // the one in memory alone.
  data.refresh = stored.LoadRefresh().value_or(std::string());
  if (auto deviceKey = stored.LoadDeviceKey()) data.deviceKey = std::move(*deviceKey);
  FollowRenewals();
  return true;
}

void Register(const std::string& name, const std::string& email, const std::string& password, Done done) {
  AsyncNetwork::instance().MakeRequest("Create",
                                       [done](const std::string& error, const ServerResponse&) {
                                         if (!error.empty()) return done(error);
                                         KeepToken(done);
                                       },
                                       {name, email, password});
}

void SignIn(const std::string& login, const std::string& password, Done done) {
  // A device that signed in before sends its key, even when this run has not read the stored
  // sign-in (a command of its own): a damaged file only means signing in without it.
  NetworkData& data = NetworkData::instance();
  if (data.deviceKey.empty()) try {
      data.deviceKey = Stored().LoadDeviceKey().value_or("");
    } catch (const std::exception&) {
    }
  // The device key is not among the arguments, so it has to be in NetworkData before this call.
  AsyncNetwork::instance().MakeRequest("Authenticate",
                                       [done](const std::string& error, const ServerResponse&) {
                                         if (!error.empty()) return done(error);
                                         KeepToken(done);
                                       },
                                       {login, password});
}

void Restore(Done done) {
  const Credentials stored = Stored();
  bool found = false;
  try {
    found = LoadSignIn();
  } catch (const std::exception& e) {
    // A file that cannot be opened holds no sign-in any more.
    RemoveStored();
    return done(std::string("the stored sign-in cannot be read (") + e.what() + "): sign in again");
  }
  if (!found) return done("Not signed in");
  const bool plain = stored.IsPlain();
  FetchUserName([done, plain](const std::string& error) {
    // The refusal is recognised by the digits 401 in the error text. Other errors reach the last
    // line with the stored files kept, so an unreachable server does not cost the user the
    // sign-in.
    if (error.find("401") != std::string::npos) {
      AsyncNetwork::instance().Disconnect();
      RemoveStored();
      return done("the server no longer accepts this device's sign-in: sign in again");
    }
    // A plain credentials file found at start is sealed now.
    if (error.empty() && plain) {
      try {
        Stored().SaveToken(NetworkData::instance().token);
      } catch (const std::exception& e) {
        return done(e.what());
      }
    }
    done(error);
  });
}

// Disconnects first, so the client is off even when a file cannot be deleted.
void Forget(Done done) {
  AsyncNetwork::instance().Disconnect();
  try {
    Stored().Remove();
  } catch (const std::exception& e) {
    return done(e.what());
  }
  done({});
}

void SignOut(Scope scope, SignedOut done) {
  NetworkData& data = NetworkData::instance();
  if (data.token.empty()) {
    try {
      LoadSignIn();
    } catch (const std::exception&) {
      // Unreadable: nothing to tell the server about; the files go below.
    }
  }
  // Joins both outcomes for `done`. With the files removed, no reply gives ("", server error) and
  // a refusal gives ("", "").
  const auto forget = [done](const std::string& serverError) {
    Forget([done, serverError](const std::string& error) { done(error, serverError); });
  };
  // Still no token after the load, so there is no sign-in to revoke; the local files are removed
  // all the same.
  if (data.token.empty()) return forget({});
  AsyncNetwork::instance().MakeRequest(scope == Scope::Everywhere ? "SignOutEverywhere" : "SignOut",
                                       [forget](const std::string& error, const ServerResponse&) {
                                         // A refusal means the server holds the sign-in no more
                                         // (revoked, expired past renewal): signed out there too.
                                         forget(Retry::IsTransient(error) ? error : std::string());
                                       },
                                       {});
}

}  // namespace Quillmark::Account
