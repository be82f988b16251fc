#pragma once

namespace Quillmark {

// Registers the online menus' components (rooms, friends, invitations, account, notifications,
// reports) for scene files; called by RegisterOnlineComponents.
void RegisterOnlineMenuComponents();

}  // namespace Quillmark
