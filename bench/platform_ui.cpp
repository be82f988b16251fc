// Interface layout and text measurement: the per-frame costs of the conversation display.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/render/RenderTree.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

namespace {

// Times three separate costs: building the render items of a large element tree, measuring the
// height of one message, and laying that message out with best fit. Trees, fonts and settings are
// prepared before the timed loops, so only the layout work itself is measured. Both text
// benchmarks load this font and share the same message and base settings, which keeps their
// results comparable.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A chat column: 100 chunks of 10 rows of 10 boxes each, stretched and offset like message views.
void BuildTree(Platform::GameObject& canvas, int elements) {
  using Platform::RectTransform;
  // Counts containers as well as cells. A full chunk is 1 + 10 * (1 + 8) = 91 elements, so 10,000
  // elements take 109 full chunks and a last one of 81. Each loop checks the limit, so the tree
  // can stop in the middle of a row.
  int made = 0;
  for (int chunk = 0; made < elements; ++chunk) {
    auto& chunkObject = Platform::GameObject::Create("Chunk", &canvas);
    auto& chunkBox = chunkObject.AddComponent<RectTransform>();
    chunkBox.SetLayout({{0, 1}, {1, 1}, {0.5f, 1}, {0, -100.0f * chunk}, {0, 100}});
    chunkObject.AddComponent<Platform::Image>();
    ++made;
    for (int row = 0; row < 10 && made < elements; ++row) {
      auto& rowObject = Platform::GameObject::Create("Row", &chunkObject);
      rowObject.AddComponent<RectTransform>().SetLayout({{0, 1}, {1, 1}, {0, 1}, {10, -10.0f * row}, {-20, 10}});
      rowObject.AddComponent<Platform::Image>();
      ++made;
      for (int cell = 0; cell < 8 && made < elements; ++cell, ++made) {
        auto& cellObject = Platform::GameObject::Create("Cell", &rowObject);
        // Each cell covers an eighth of the row's width: cell 3 runs from 0.375 to 0.5.
        cellObject.AddComponent<RectTransform>().SetLayout(
            {{cell / 8.0f, 0}, {(cell + 1) / 8.0f, 1}, {0.5f, 0.5f}, {0, 0}, {-2, -2}});
        cellObject.AddComponent<Platform::Image>();
      }
    }
  }
}

void BM_LayoutTenThousandElements(benchmark::State& state) {
  Platform::Application app;
  auto& canvas = Platform::GameObject::Create("Canvas");
  canvas.AddComponent<Platform::Canvas>();
  BuildTree(canvas, 10'000);
  std::vector<Platform::RenderItem> items;
  for (auto _ : state) {
    Platform::RenderTree::Build(items);
    benchmark::DoNotOptimize(items.data());
  }
  // Reports how many items the last build left in the vector, not how many elements were
  // requested.
  state.counters["elements"] = static_cast<double>(items.size());
}
BENCHMARK(BM_LayoutTenThousandElements)->Unit(benchmark::kMicrosecond);

const std::string& Message() {
  static const std::string text =
      "Je suis devant la porte depuis dix minutes. Il n'y a personne, la lumière du couloir clignote "
      "et j'entends quelqu'un marcher à l'étage. Tu es sûr que c'était ce soir ? Réponds-moi vite, stp !! Allô ?!";
  return text;
}

// The settings keep only a pointer to the face, so the caller must keep the face alive for as long
// as it uses them.
Platform::TextSettings Settings(const Platform::FontFace& face) {
  Platform::TextSettings s;
  s.font = &face;
  s.fontSize = 18;
  return s;
}

void BM_MeasureMessageHeight(benchmark::State& state) {
  const auto face = Platform::FontFace::LoadFromFile(kFontPath);
  const Platform::TextSettings settings = Settings(*face);
  for (auto _ : state) benchmark::DoNotOptimize(Platform::TextLayout::PreferredHeight(Message(), settings, 300));
  size_t characters = 0;
  // Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx: a
  // two-byte "è" adds one.
  for (const char c : Message()) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_MeasureMessageHeight)->Unit(benchmark::kMicrosecond);

void BM_LayOutMessageWithBestFit(benchmark::State& state) {
  const auto face = Platform::FontFace::LoadFromFile(kFontPath);
  Platform::TextSettings settings = Settings(*face);
  settings.bestFit = true;
  // The upper bound equals the fixed size that Settings gives the height benchmark.
  settings.minSize = 14;
  settings.maxSize = 18;
  for (auto _ : state) benchmark::DoNotOptimize(Platform::TextLayout::Generate(Message(), settings, {300, 120}));
}
BENCHMARK(BM_LayOutMessageWithBestFit)->Unit(benchmark::kMicrosecond);

}  // namespace
