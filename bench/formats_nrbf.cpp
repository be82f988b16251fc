// Cost of turning the game-data table into its upload form (encode, raw DEFLATE, SHA-1), against
// zlib's own raw deflate of the same bytes at the same level. The "ratio" counter of
// BM_UploadFormVersusZlib is ours / zlib's; the goal is at most 1.5.

#include "formats/Deflate.h"
#include "formats/Digest.h"
#include "formats/nrbf/SaveFileFormat.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>

namespace {

using namespace Quillmark;
using namespace Quillmark::Nrbf;

// Measures encoding, decoding, hashing and compressing on one large synthetic game table.
// MakeGameTable supplies the same content to each benchmark, and EncodeGameData turns it into the
// bytes that the others decode, hash or compress. The comparison with zlib takes its own clock
// readings, because both sides run within a single iteration, while the remaining benchmarks time
// one step each and rely on the library's clock.
constexpr int kMessages = 5000;

/// A table shaped like a long game's: 5,000 displayed messages (text record, skin, side) and the
/// small entries of the other participants.
Hashtable MakeGameTable() {
  const std::string library(kGameLibrary);
  // The two class descriptions are created once and shared by all the records, so 10,000 objects
  // point to just two types.
  auto textType = std::make_shared<const ClassType>(
      ClassType{"Quillmark.PunchlineText",
                library,
                {{"text", TypeRef::String()}, {"speaker", TypeRef::Primitive(PrimitiveType::Int32)}},
                true,
                false});
  auto messageType =
      std::make_shared<const ClassType>(ClassType{"Quillmark.MessageData",
                                                  library,
                                                  {{"data", TypeRef::Class("Quillmark.PunchlineText", library)},
                                                   {"skin", TypeRef::String()},
                                                   {"thisPlayer", TypeRef::Primitive(PrimitiveType::Boolean)}},
                                                  true,
                                                  false});
  const char* skins[] = {"bubble_left", "bubble_right", "narration"};
  std::vector<Value> messages;
  messages.reserve(kMessages);
  for (int i = 0; i < kMessages; ++i) {
    // Values are matched to fields by position, so they must follow the order declared in the
    // type: text, then speaker.
    auto text = std::make_shared<ClassObject>(
        textType, std::vector<Value>{Value::String("Message " + std::to_string(i) +
                                                   ": the tide is turning and the lighthouse is dark again"),
                                     i % 2});
    // Skin, speaker and side cycle with the index: message 4 has speaker 0, skin "bubble_right" (4
    // % 3 = 1) and thisPlayer true.
    messages.emplace_back(std::make_shared<ClassObject>(
        messageType, std::vector<Value>{std::move(text), Value::String(skins[i % 3]), i % 2 == 0}));
  }
  Hashtable table;
  table.Set("Messages", MakeList(ElementType::GameClass("Quillmark.MessageData"), std::move(messages)));
  table.Set("Turns", kMessages / 2);
  table.Set("Name1", Value::String("Benedict"));
  table.Set("Name2", Value::String("Martin"));
  table.Set("AudioClip", Value::String("Music/Harbour"));
  table.Set("RandomState", ArrayObject::Single(TypeRef::Primitive(PrimitiveType::Int32), {1, 2, 3, 4}));
  return table;
}

// Compresses the whole input in a single call. The sizes are narrowed to zlib's uInt, so the input
// has to fit in that type.
std::vector<std::uint8_t> ZlibRawDeflate(const std::vector<std::uint8_t>& bytes) {
  z_stream z{};
  // Negative window bits ask for raw DEFLATE, without the zlib header and checksum, over a 32 KB
  // window (2 to the power 15).
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the parameters set by deflateInit2, so it is asked for afterwards. A
  // buffer of that size lets one Z_FINISH call write the complete stream.
  std::vector<std::uint8_t> out(deflateBound(&z, bytes.size()));
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the buffer from the worst-case bound down to the bytes really written.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void BM_UploadFormVersusZlib(benchmark::State& state) {
  const Hashtable table = MakeGameTable();
  // Encoded once outside the loop as zlib's input, so zlib's time holds compression alone, while
  // ours also includes encoding and hashing.
  const auto gameData = EncodeGameData(table);
  double ours = 0;
  double zlib = 0;
  std::size_t compressed = 0;
  for (auto _ : state) {
    // Three readings split the iteration: t0 to t1 is our path, t1 to t2 is zlib's. The time the
    // library reports for this benchmark covers both, so the counters are what to read.
    const auto t0 = std::chrono::steady_clock::now();
    const auto bytes = EncodeGameData(table);
    const auto packed = Deflate::Compress(bytes);
    const auto hash = Digest::Sha1Hex(bytes);
    const auto t1 = std::chrono::steady_clock::now();
    const auto reference = ZlibRawDeflate(gameData);
    const auto t2 = std::chrono::steady_clock::now();
    // Marks the results as used, so that the compiler cannot drop the work behind them; placed
    // after t2, it counts for neither side.
    benchmark::DoNotOptimize(hash.data());
    benchmark::DoNotOptimize(reference.data());
    compressed = packed.size();
    ours += std::chrono::duration<double>(t1 - t0).count();
    zlib += std::chrono::duration<double>(t2 - t1).count();
  }
  // A ratio of summed times, so slow iterations weigh more than in an average of per-iteration
  // ratios.
  state.counters["ratio"] = ours / zlib;
  // Seconds summed over the run become milliseconds per iteration: 0.5 s over 10 iterations gives
  // 50.
  state.counters["ours_ms"] = 1000 * ours / static_cast<double>(state.iterations());
  state.counters["zlib_ms"] = 1000 * zlib / static_cast<double>(state.iterations());
  state.counters["game_data_kB"] = static_cast<double>(gameData.size()) / 1024;
  state.counters["compressed_kB"] = static_cast<double>(compressed) / 1024;
}
BENCHMARK(BM_UploadFormVersusZlib)->Unit(benchmark::kMillisecond);

// The table is built before the loop, so only the encoding and the release of its result are
// timed.
void BM_EncodeTable(benchmark::State& state) {
  const Hashtable table = MakeGameTable();
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeGameData(table).data());
  }
}
BENCHMARK(BM_EncodeTable)->Unit(benchmark::kMillisecond);

void BM_DecodeTable(benchmark::State& state) {
  const auto bytes = EncodeGameData(MakeGameTable());
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodeGameData(bytes).size());
  }
  // Throughput is counted in encoded bytes read, not in the size of the decoded table.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeTable)->Unit(benchmark::kMillisecond);

// Hashes the same encoded bytes that the upload form hashes, which shows how much of that path's
// time goes to the digest.
void BM_Sha1(benchmark::State& state) {
  const auto bytes = EncodeGameData(MakeGameTable());
  for (auto _ : state) {
    benchmark::DoNotOptimize(Digest::Sha1Hex(bytes).data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha1)->Unit(benchmark::kMicrosecond);

}  // namespace
