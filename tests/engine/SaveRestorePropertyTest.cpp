// A game saved at any turn and restored goes on exactly as the original would: over random
// playthroughs of generated stories, the restored copy selects the same objects as the original.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "StoryTestSupport.h"
#include "engine/effects/Catalogue.h"
#include "engine/story/StoryNrbf.h"
#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"

namespace QuillmarkTest {
namespace {

namespace fx = Quillmark::Effects;

// Two files of two-player objects with random children, tag and counter conditions, only-once
// objects and delayed tag, counter, limit, turn and file-switch effects. Built the same way from
// the same seed on every load.
IStory::ObjectList Generate(uint32_t seed, const std::string& otherFile) {
  std::mt19937 rng(seed);
  const auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
  const int32_t tags[] = {H("red"), H("blue"), H("green")};
  const int32_t counters[] = {H("gold"), H("trust")};
  constexpr int s_count = 40;
  IStory::ObjectList objects;
  for (int i = 0; i < s_count; ++i) {
    auto line = MakeLine("line " + std::to_string(i));
    if (i < 3) line.Start();
    if (pick(3) != 0) line.Player(pick(3) == 0 ? 0b01 : (pick(2) ? 0b10 : 0b11));
    if (pick(4) == 0) line.Once();
    line.Priority(static_cast<uint8_t>(pick(3)));
    std::vector<int32_t> children;
    for (int c = 0, n = 2 + pick(3); c < n; ++c) children.push_back(pick(s_count));
    line.Children(children);
    if (pick(4) == 0) line.Tags({{tags[pick(3)], pick(2) == 0}, {H("Start"), false}});
    if (pick(5) == 0)
      line.Conditions({{counters[pick(2)], pick(2) ? Counter::GreaterOrEqual : Counter::Less, pick(3)}});
    IFictionObject::EffectList effects;
    if (pick(2) == 0) {
      auto e = std::make_shared<fx::ActivateTags>();
      e->hashedTags = {tags[pick(3)]};
      e->delayed = static_cast<uint8_t>(pick(3));
      effects.push_back(e);
    }
    if (pick(2) == 0) {
      auto e = std::make_shared<fx::UpdateCounter>();
      e->hash = counters[pick(2)];
      e->effectValue = 1 + pick(2);
      e->operatorToUse = u'+';
      e->delayed = static_cast<uint8_t>(pick(2));
      effects.push_back(e);
    }
    if (pick(6) == 0) effects.push_back(std::make_shared<fx::DeactivateTags>());
    if (pick(8) == 0) effects.push_back(std::make_shared<fx::PreventPlayerSwitch>());
    if (pick(10) == 0) {
      auto e = std::make_shared<fx::SetMaxPunchlines>();
      e->number = 1 + pick(3);
      effects.push_back(e);
    }
    if (pick(12) == 0) {
      auto e = std::make_shared<fx::LoadFile>();
      e->file = otherFile;
      effects.push_back(e);
    }
    line.Effects(std::move(effects));
    objects.push_back(line.Build());
  }
  return objects;
}

// The choice made at a turn: the r-th offered object in index order, whatever order it came in.
IFictionObject* Choose(const MoveNextResult& offered, uint32_t r) {
  std::vector<IFictionObject*> sorted(offered.result->begin(), offered.result->end());
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->GetIdx() < b->GetIdx(); });
  return sorted[r % sorted.size()];
}

class SaveRestoreProperty : public StoryFixture {
 protected:
  // Plays `turns` turns with the given choices; the selected object ids with their file.
  std::vector<std::string> Play(Story& story, const std::vector<uint32_t>& choices, size_t from, size_t turns) {
    std::vector<std::string> selected;
    for (size_t t = from; t < from + turns; ++t) {
      const MoveNextResult offered = Next(story);
      if (!offered.result || offered.result->empty()) {
        selected.push_back("dead end");
        break;
      }
      IFictionObject* obj = Choose(offered, choices[t]);
      selected.push_back(story.file() + "#" + std::to_string(obj->GetIdx()) + " p" +
                         std::to_string(story.currentPlayer()));
      story.Select(obj);
    }
    return selected;
  }
};

TEST_F(SaveRestoreProperty, ARestoredGameContinuesAsTheOriginal) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("story seed " + std::to_string(seed));
    MemoryStorySource files;
    files.Add("Gen/A", 2, [seed] { return Generate(seed, "Gen/B"); });
    files.Add("Gen/B", 2, [seed] { return Generate(seed * 7919u, "Gen/A"); });
    std::mt19937 rng(seed * 31u);
    std::vector<uint32_t> choices(60);
    for (auto& c : choices) c = rng();
    const size_t saveAt = rng() % 30;

    Story original("Gen/A", 0, false, files);
    original.SetLoadFilesAsync(false);
    Play(original, choices, 0, saveAt);
    const Nrbf::Value saved = Nrbf::Read(Nrbf::Write(StoryNrbf::FromStoryRecord(original.Save())));
    Story restored(StoryNrbf::ToStoryRecord(saved), files);

    const auto expected = Play(original, choices, saveAt, 30);
    const auto continued = Play(restored, choices, saveAt, 30);
    EXPECT_EQ(continued, expected) << "saved after " << saveAt << " turns";
  }
}

}  // namespace
}  // namespace QuillmarkTest
