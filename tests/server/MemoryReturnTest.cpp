// Memory is given back after a storm of connections, and not on an ordinary server's ups and downs.
#include <gtest/gtest.h>

#include "MemoryReturn.h"

namespace Quillmark::Server {
namespace {

TEST(MemoryReturnTest, GivesMemoryBackOnlyOnceAStormHasMostlyEnded) {
  struct Case {
    const char* what;
    int peak, open;
    bool returned;
  };
  // Closing 10000 of 20000 is enough and closing 8000 is not. In the fourth case more than half
  // have closed, but 900 is below the 1000 given to the constructor.
  for (const Case& c :
       {Case{"a storm that ended", 20000, 0, true}, Case{"half of a storm left", 20000, 10000, true},
        Case{"most of a storm still open", 20000, 12000, false}, Case{"fewer closed than a storm", 1500, 600, false},
        Case{"nothing closed", 20000, 20000, false}}) {
    MemoryReturn memory(1000);
    // Steps of 97 can stop short of the peak (1456 for 1500), so the peak is reported separately.
    for (int open = 1; open <= c.peak; open += 97) memory.Opened(open);
    memory.Opened(c.peak);
    EXPECT_EQ(memory.Check(c.open), c.returned) << c.what;
  }
}

TEST(MemoryReturnTest, AfterGivingBackTheNextStormIsCountedFromWhatIsLeft) {
  MemoryReturn memory(1000);
  memory.Opened(5000);
  EXPECT_TRUE(memory.Check(100));
  // The same count gives nothing the second time, because the earlier peak was forgotten.
  EXPECT_FALSE(memory.Check(100));
  memory.Opened(900);
  EXPECT_FALSE(memory.Check(0)) << "900 connections are no storm";
  memory.Opened(3000);
  EXPECT_TRUE(memory.Check(200));
}

}  // namespace
}  // namespace Quillmark::Server
