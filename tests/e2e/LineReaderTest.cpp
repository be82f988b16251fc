#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/LineReader.h"

namespace {

using Quillmark::App::LineReader;

// A pipe whose write end the test holds: what it writes is what a person or a script typed.
class TypedInput {
 public:
  TypedInput() {
    EXPECT_EQ(::pipe(m_fds), 0);
    ::fcntl(m_fds[1], F_SETFL, O_NONBLOCK);
  }
  ~TypedInput() {
    ::close(m_fds[0]);
    if (m_fds[1] >= 0) ::close(m_fds[1]);
  }
  int readEnd() const { return m_fds[0]; }
  // Writes as much as the pipe takes now; returns how much that was.
  size_t Type(const std::string& text) {
    const ssize_t written = ::write(m_fds[1], text.data(), text.size());
    return written > 0 ? static_cast<size_t>(written) : 0;
  }
  size_t Unread() const {
    int count = 0;
    ::ioctl(m_fds[0], FIONREAD, &count);
    return static_cast<size_t>(count);
  }
  void Close() {
    ::close(m_fds[1]);
    m_fds[1] = -1;
  }

 private:
  int m_fds[2] = {-1, -1};
};

std::vector<std::string> TakeAll(LineReader& reader) {
  std::vector<std::string> lines;
  for (int call = 0; call < 1000 && !reader.closed(); ++call)
    if (auto line = reader.Take()) lines.push_back(*line);
  return lines;
}

TEST(LineReader, GivesOneTrimmedLineACallAndTheLastOneWithoutBreakAtTheEnd) {
  TypedInput input;
  input.Type("  1 \r\n\nq\nlast");
  LineReader reader(input.readEnd());
  EXPECT_EQ(reader.Take(), "1");
  EXPECT_EQ(reader.Take(), "");
  EXPECT_EQ(reader.Take(), "q");
  EXPECT_EQ(reader.Take(), std::nullopt) << "a line is complete only with its break, or at the end";
  EXPECT_FALSE(reader.closed());
  input.Close();
  EXPECT_EQ(TakeAll(reader), std::vector<std::string>{"last"});
  EXPECT_TRUE(reader.closed());
}

TEST(LineReader, InputThatNeverPausesIsReadOneBufferAtATime) {
  TypedInput input;
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += "1\n";
  const size_t typed = input.Type(flood);
  ASSERT_GT(typed, 8192u) << "the pipe holds more than the reader takes at once";
  LineReader reader(input.readEnd());
  // A frame's call takes one line and reads no more than one buffer: the rest still waits in the
  // pipe, where it costs nothing, for the frames that need it.
  EXPECT_EQ(reader.Take(), "1");
  EXPECT_GE(input.Unread(), typed - 4096);
  size_t taken = 1;
  while (reader.Take()) ++taken;
  EXPECT_EQ(taken, typed / 2) << "every line comes, once, in order";
}

TEST(LineReader, AnOverlongLineIsCutAndItsRestDropped) {
  TypedInput input;
  LineReader reader(input.readEnd());
  const std::string longLine(LineReader::s_maxLine + 100, 'x');
  std::string text = longLine + "\n2\n";
  for (size_t done = 0; done < text.size();) {
    done += input.Type(text.substr(done));
    while (auto line = reader.Take()) {
      if (line->size() > 1)
        EXPECT_EQ(*line, std::string(LineReader::s_maxLine, 'x'));
      else
        EXPECT_EQ(*line, "2");
    }
  }
  input.Close();
  EXPECT_TRUE(TakeAll(reader).empty()) << "nothing of the long line's rest comes back as a line";
}

TEST(LineReader, WaitReturnsOnceALineCanBeTaken) {
  TypedInput input;
  LineReader reader(input.readEnd());
  EXPECT_FALSE(reader.Wait(0));
  input.Type("y\n");
  EXPECT_TRUE(reader.Wait(1000));
  EXPECT_EQ(reader.Take(), "y");
  input.Close();
  EXPECT_TRUE(reader.Wait(1000)) << "the end of the input ends the wait too";
}

}  // namespace
