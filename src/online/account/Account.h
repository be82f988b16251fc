#pragma once

#include <functional>
#include <string>

#include "online/account/Credentials.h"

namespace Quillmark::Account {

// The end of an account step: an empty error on success, else the server's error text or why the
// step failed. Called once, on the main thread.
using Done = std::function<void(const std::string& error)>;

// The stored sign-in of the persistent folder.
Credentials Stored();

// Registers a new account ("Create", signed with the server's secret) and keeps its token: the
// token sealed in the credentials file, the user name in the user-name file. The password is kept
// in NetworkData for this run only (to sign in again when the token expires), never written.
void Register(const std::string& name, const std::string& email, const std::string& password, Done done);
// Signs in with a user name or an e-mail address, with the device key when the device has one (in
// NetworkData, or else stored), and keeps the token and the new key as Register does.
void SignIn(const std::string& login, const std::string& password, Done done);
// Signs in again with the stored token: "GetInfo" checks it; accepted, the client is connected and
// the user name file is brought up to date; a 401 means the server no longer knows it, and the
// stored files are removed. Without stored credentials: "Not signed in".
void Restore(Done done);
// Seals the sign-in NetworkData holds (the token, its refresh credential and the device key) into the
// stored credentials. Throws Platform::SaveFileError.
void KeepSignIn();
// Puts the stored sign-in (token, refresh credential, device key) into NetworkData, and keeps the stored one
// following the renewals of the request layer; false when none is stored. Throws
// Platform::SaveFileError when it cannot be read.
bool LoadSignIn();
// Keeps the stored sign-in following the renewals of the request layer: a renewal spends the stored
// refresh credential, and the new pair replaces it at once.
void FollowRenewals();

// Forgets the sign-in on this device only: the token, the credentials, their key and the user-name
// file (the server no longer knows the account, say).
void Forget(Done done);

enum class Scope { ThisDevice, Everywhere };
// The end of a sign-out: `error` when the stored sign-in could not be removed; `serverError` when
// the server could not be told (no reply), so the sign-in was forgotten on this device only.
using SignedOut = std::function<void(const std::string& error, const std::string& serverError)>;
// Signs out: asks the server to revoke this device's sign-in ("SignOut") or every sign-in of the
// account ("SignOutEverywhere"), then forgets it here whatever the answer.
void SignOut(Scope scope, SignedOut done);

}  // namespace Quillmark::Account
