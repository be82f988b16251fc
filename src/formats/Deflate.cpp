/*
 * Compresses and decompresses raw DEFLATE data in memory with zlib. Both directions hold their
 * state in a ZStream, which pairs zlib's init and end calls, and feed the input in pieces that fit
 * zlib's counters. Compress writes into a buffer sized beforehand, while Inflate grows its output
 * in chunks and checks the limit after each one.
 */
#include "formats/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace Quillmark::Deflate {

namespace {

// The negative sign tells zlib to write and expect no header or checksum; 15 is the largest
// window, 32 KiB, so streams made with a smaller one inflate too.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
constexpr std::size_t kChunk = 64u << 10;

/// Frees the zlib state on every exit path.
class ZStream {
 public:
  enum class Mode { Deflate, Inflate };

  explicit ZStream(Mode mode) : m_mode(mode) {
    const int rc = mode == Mode::Deflate ? deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawWindowBits,
                                                        kMemoryLevel, Z_DEFAULT_STRATEGY)
                                         : inflateInit2(&stream, kRawWindowBits);
    if (rc != Z_OK) {
      throw Error("zlib initialisation failed (" + std::to_string(rc) + ")");
    }
  }
  ~ZStream() {
    if (m_mode == Mode::Deflate) {
      deflateEnd(&stream);
    } else {
      inflateEnd(&stream);
    }
  }
  // A copy would share zlib's internal state, and the second destructor would free it again.
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;

  // Zeroed, because zlib takes null allocator fields as a request for its default allocator.
  z_stream stream{};

 private:
  Mode m_mode;
};

}  // namespace

std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> bytes) {
  ZStream z(ZStream::Mode::Deflate);
  // The bound depends on the stream's settings, so the stream has to be initialised first.
  std::vector<std::uint8_t> out(deflateBound(&z.stream, static_cast<uLong>(bytes.size())));
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  z.stream.next_out = out.data();
  int rc = Z_OK;
  do {
    // zlib counts in 32-bit units: feed inputs beyond 4 GiB in pieces.
    const auto feed = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
    z.stream.next_in = const_cast<Bytef*>(next);
    z.stream.avail_in = feed;
    const std::size_t produced = static_cast<std::size_t>(z.stream.next_out - out.data());
    z.stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT_MAX));
    left -= feed;
    next += feed;
    // Z_FINISH is passed once the last piece is handed over. Empty input gets there in the first
    // round and gives a short but complete stream.
    rc = deflate(&z.stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_ERROR) {
      throw Error("deflate failed");
    }
  } while (rc != Z_STREAM_END);
  out.resize(static_cast<std::size_t>(z.stream.next_out - out.data()));
  return out;
}

std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> compressed, std::size_t maxOutput) {
  ZStream z(ZStream::Mode::Inflate);
  std::vector<std::uint8_t> out;
  const std::uint8_t* next = compressed.data();
  std::size_t left = compressed.size();
  for (;;) {
    // New input waits until zlib has used up the last piece, as moving next_in earlier would skip
    // unread bytes.
    if (z.stream.avail_in == 0 && left > 0) {
      const auto feed = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
      z.stream.next_in = const_cast<Bytef*>(next);
      z.stream.avail_in = feed;
      next += feed;
      left -= feed;
    }
    const std::size_t have = out.size();
    // One byte of room beyond the limit tells "exactly at the limit" from "more than the limit".
    const std::size_t room = std::min(kChunk, maxOutput + 1 - have);
    out.resize(have + room);
    z.stream.next_out = out.data() + have;
    z.stream.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z.stream, Z_NO_FLUSH);
    // avail_out now counts the unused room, which is cut off so that the next round appends
    // directly behind the real output.
    out.resize(have + room - z.stream.avail_out);
    if (out.size() > maxOutput) {
      throw Error("compressed data inflates to more than " + std::to_string(maxOutput) + " bytes");
    }
    if (rc == Z_STREAM_END) {
      if (z.stream.avail_in != 0 || left != 0) {
        throw Error("unexpected bytes after the end of the compressed data");
      }
      return out;
    }
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
      throw Error(std::string("corrupt compressed data") +
                  (z.stream.msg != nullptr ? std::string(": ") + z.stream.msg : ""));
    }
    if (rc == Z_MEM_ERROR) {
      throw Error("out of memory while inflating");
    }
    // Z_BUF_ERROR only says that this call made no progress; it means a cut-off stream only when
    // no input is left to feed.
    if (rc == Z_BUF_ERROR && z.stream.avail_in == 0 && left == 0) {
      throw Error("compressed data ends before its final block");
    }
  }
}

}  // namespace Quillmark::Deflate
