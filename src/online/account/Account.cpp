#include "online/account/Account.h"

#include <exception>

#include "online/endpoints/ReplyRecords.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/network/ServerResponse.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::Account {

namespace {

// Seals the token the sign-in left in NetworkData, then asks who the account is.
void KeepToken(const Done& done);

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
    Stored().SaveToken(NetworkData::instance().token, NetworkData::instance().deviceKey);
  } catch (const std::exception& e) {
    return done(e.what());
  }
  FetchUserName(done);
}

}  // namespace

Credentials Stored() { return Credentials(Platform::DataFolders::PersistentPath()); }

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
  AsyncNetwork::instance().MakeRequest("Authenticate",
                                       [done](const std::string& error, const ServerResponse&) {
                                         if (!error.empty()) return done(error);
                                         KeepToken(done);
                                       },
                                       {login, password});
}

void Restore(Done done) {
  const Credentials stored = Stored();
  std::optional<std::string> token, deviceKey;
  try {
    token = stored.LoadToken();
    deviceKey = stored.LoadDeviceKey();
  } catch (const std::exception& e) {
    // A file that cannot be opened holds no sign-in any more.
    try {
      stored.Remove();
    } catch (const std::exception&) {
    }
    return done(std::string("the stored sign-in cannot be read (") + e.what() + "): sign in again");
  }
  if (!token) return done("Not signed in");
  const bool plain = stored.IsPlain();
  NetworkData::instance().token = *token;
  if (deviceKey) NetworkData::instance().deviceKey = *deviceKey;
  FetchUserName([done, plain](const std::string& error) {
    if (error.find("401") != std::string::npos) {
      AsyncNetwork::instance().Disconnect();
      try {
        Stored().Remove();
      } catch (const std::exception&) {
      }
      return done("the server no longer accepts this device's sign-in: sign in again");
    }
    // A plain credentials file found at start is sealed now.
    if (error.empty() && plain) {
      try {
        Stored().SaveToken(NetworkData::instance().token, NetworkData::instance().deviceKey);
      } catch (const std::exception& e) {
        return done(e.what());
      }
    }
    done(error);
  });
}

void SignOut(Done done) {
  AsyncNetwork::instance().Disconnect();
  try {
    const Credentials stored = Stored();
    stored.Remove();
  } catch (const std::exception& e) {
    return done(e.what());
  }
  done({});
}

}  // namespace Quillmark::Account
