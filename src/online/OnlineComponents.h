#pragma once

namespace Quillmark {

// Makes the online client's components known to scene and template files.
void RegisterOnlineComponents();

}  // namespace Quillmark
