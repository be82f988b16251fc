#include <gtest/gtest.h>

#include <string>

#include "engine/effects/Catalogue.h"
#include "tools/story/EffectCatalogue.h"

namespace {

using namespace Quillmark;
using StoryTool::EffectCatalogue;

// The tool's table is the engine's catalogue: every class, at its subtype, with its fields in order.
TEST(EffectTable, EveryClassOfTheCatalogueWithItsSubtypeAndFields) {
  size_t classes = 0;
  Effects::ForEachEffectClass([&]<class E>() {
    ++classes;
    const StoryTool::EffectInfo* info = EffectCatalogue::Find(E::Name);
    ASSERT_NE(info, nullptr) << E::Name;
    EXPECT_EQ(info->subtype, E::Subtype) << E::Name;
  });
  EXPECT_EQ(EffectCatalogue::All().size(), classes);

  const StoryTool::EffectInfo* music = EffectCatalogue::Find("ChangeMusic");
  ASSERT_NE(music, nullptr);
  ASSERT_EQ(music->fields.size(), 2u);
  EXPECT_EQ(music->fields[0].name, "music");
  EXPECT_EQ(music->fields[1].kind, StoryTool::FieldKind::MusicMode);
  const StoryTool::EffectInfo* message = EffectCatalogue::Find("AddNeutralMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Field("hasDynamicText"), nullptr) << "the flag travels with the text";
  EXPECT_EQ(message->Field("m_text")->kind, StoryTool::FieldKind::Text);
}

// A field renamed in the engine would otherwise lose the kind authors write it with, silently.
TEST(EffectTable, EveryAuthoringKindNamesAFieldOfItsClass) {
  for (const StoryTool::AuthoringKind& known : StoryTool::AuthoringKinds()) {
    const StoryTool::EffectInfo* info = EffectCatalogue::Find(known.className);
    ASSERT_NE(info, nullptr) << known.className;
    const StoryTool::EffectFieldInfo* field = info->Field(known.field);
    ASSERT_NE(field, nullptr) << known.className << "." << known.field;
    EXPECT_EQ(field->kind, known.kind) << known.className << "." << known.field;
    EXPECT_EQ(field->choices, known.choices) << known.className << "." << known.field;
  }
}

}  // namespace
