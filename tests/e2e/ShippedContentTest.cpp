// Every scene and template file that ships reads without an error with every component the game
// registers: a misspelt field or an unknown component in the content fails here, not in a player's game.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameStart.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

namespace {

TEST(ShippedContent, EverySceneAndTemplateReads) {
  Quillmark::App::RegisterComponents();
  const std::filesystem::path content = std::filesystem::path(QM_SOURCE_DIR) / "content";
  // Templates name other templates and generated art by resource path: the built root holds both.
  Platform::Resources::SetRoot(QM_RESOURCES);
  int files = 0;
  for (const auto& [folder, form] : {std::pair{"templates", Platform::Template::Form::Template},
                                     std::pair{"scenes", Platform::Template::Form::Scene}}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content / folder)) {
      if (entry.path().extension() != ".json") continue;
      SCOPED_TRACE(entry.path().string());
      EXPECT_NO_THROW(Platform::Template::Read(entry.path().string(), form));
      ++files;
    }
  }
  EXPECT_GT(files, 0) << "no content found under " << content;
}

}  // namespace
