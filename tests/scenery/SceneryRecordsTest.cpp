/*
 * Builds serialized settings records in memory, decodes them through AdjustableObjectData::Decode
 * and checks the typed objects that come out. Record, Singles and Curve nest into one another to
 * form the input, and a dynamic_cast on the result shows which type the class name selected. The
 * tests cover a full nested record, members of the wrong type, absent members, and the built
 * settings resource, which goes through EngineSettings instead. The fixture registers the scenery
 * components before each test body.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"
#include "platform/core/Application.h"
#include "scenery/BackgroundData.h"
#include "scenery/MusicManagerData.h"
#include "scenery/SceneryComponents.h"
#include "scenery/cutscene/KinematicsLoaderData.h"

namespace {

namespace Nrbf = Quillmark::Nrbf;

// A settings record as the settings resource holds it: members in the order given.
Nrbf::Value Record(const std::string& className, std::vector<std::pair<std::string, Nrbf::Value>> members) {
  auto type = std::make_shared<Nrbf::ClassType>();
  type->name = className;
  type->library = std::string(Nrbf::kGameLibrary);
  std::vector<Nrbf::Value> values;
  // Member names and values are filled in step, so value i belongs to member i. The vector was
  // passed by value, which is why its values can be moved out here.
  for (auto& [name, value] : members) {
    type->members.push_back({name, Nrbf::TypeRef::Object()});
    values.push_back(std::move(value));
  }
  return std::make_shared<Nrbf::ClassObject>(type, std::move(values));
}

Nrbf::Value Singles(std::vector<float> numbers) {
  std::vector<Nrbf::Value> items;
  for (float n : numbers) items.emplace_back(n);
  return Nrbf::MakeList(Nrbf::ElementType::Primitive(Nrbf::PrimitiveType::Single), std::move(items));
}

// The two lists are deliberately not compared in length, because the wrong-type test needs a curve
// with two times and only one value.
Nrbf::Value Curve(std::vector<float> times, std::vector<float> values) {
  return Record("Quillmark.SerializableCurve",
                {{"times", Singles(std::move(times))}, {"values", Singles(std::move(values))}});
}

class SceneryRecordsTest : public ::testing::Test {
 protected:
  SceneryRecordsTest() { Quillmark::RegisterSceneryComponents(); }
};

TEST_F(SceneryRecordsTest, BackgroundRecordWithItsNestedTransitionAndCurves) {
  const Nrbf::Value record = Record(
      "Quillmark.BackgroundData",
      {{"start", Nrbf::Value::String("Backgrounds/street_night")},
       {"disableAnimation", false},
       {"animation", Nrbf::Value::String("SlideRightLeft")},
       {"data",
        Record("Quillmark.BackgroundSlideData",
               {{"duration", 0.5f}, {"curve", Curve({0, 0.5f, 1}, {0, 0.8f, 1})}, {"startOutsideScreen", true}})},
       {"nameObj", Nrbf::Value::String("templates/BackgroundName")},
       {"fadeDuration", 0.4f},
       {"fadeCurve", Curve({0, 1}, {0, 1})}});
  // The nested slide record and both curves are decoded by this one call; the test never decodes
  // them separately.
  const auto decoded = Quillmark::AdjustableObjectData::Decode(record.AsClass());
  const auto* data = dynamic_cast<const Quillmark::BackgroundData*>(decoded.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->start, "Backgrounds/street_night");
  EXPECT_EQ(data->animation, "SlideRightLeft");
  EXPECT_FLOAT_EQ(data->fadeDuration, 0.4f);
  EXPECT_FLOAT_EQ(data->fadeCurve.Evaluate(0.25f), 0.25f);
  const auto* slide = dynamic_cast<const Quillmark::BackgroundSlideData*>(data->data.get());
  ASSERT_NE(slide, nullptr);
  EXPECT_TRUE(slide->startOutsideScreen);
  // The points are (0, 0), (0.5, 0.8) and (1, 1). At 0.25, half-way along the first segment, the
  // result is 0.4; at 0.75, half-way along the second, it is 0.8 + 0.1 = 0.9.
  EXPECT_FLOAT_EQ(slide->curve.Evaluate(0.25f), 0.4f) << "straight segments between the points";
  EXPECT_FLOAT_EQ(slide->curve.Evaluate(0.75f), 0.9f);
}

TEST_F(SceneryRecordsTest, MembersOfTheWrongTypeAreNamed) {
  struct Case {
    const char* className;
    const char* member;
    Nrbf::Value value;
  };
  // Each row spoils one member: text for a number, a fraction for padding, text for a nested
  // record, and a curve whose lists differ in length.
  const Case cases[] = {
      {"Quillmark.MusicManagerData", "crossFadeDuration", Nrbf::Value::String("5")},
      {"Quillmark.KinematicsLoaderData", "padding", 2.5f},
      {"Quillmark.BackgroundItemData", "data", Nrbf::Value::String("none")},
      {"Quillmark.BackgroundAnimationData", "curve", Curve({0, 1}, {0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    const Nrbf::Value record = Record(c.className, {{c.member, c.value}});
    try {
      Quillmark::AdjustableObjectData::Decode(record.AsClass());
      // FAIL returns from the test rather than throwing, so the catch below does not swallow it
      // and the remaining cases are not run.
      FAIL() << "a wrong member must be refused";
    } catch (const Quillmark::SettingsError& error) {
      EXPECT_NE(std::string(error.what()).find(c.member), std::string::npos) << error.what();
    }
  }
}

TEST_F(SceneryRecordsTest, MissingMembersKeepTheirDefaults) {
  const auto music = Quillmark::AdjustableObjectData::Decode(Record("Quillmark.MusicManagerData", {}).AsClass());
  // A cast to a reference throws std::bad_cast when the type is wrong, so no null check is needed
  // before reading the field.
  EXPECT_FLOAT_EQ(dynamic_cast<const Quillmark::MusicManagerData&>(*music).crossFadeDuration, 5);
  const auto loader = Quillmark::AdjustableObjectData::Decode(
      Record("Quillmark.KinematicsLoaderData", {{"prefab", Nrbf::Value::String("templates/Subtitle")}}).AsClass());
  EXPECT_EQ(dynamic_cast<const Quillmark::KinematicsLoaderData&>(*loader).prefab, "templates/Subtitle");
}

// The settings the content pipeline writes, when they have been built beside the tests.
TEST_F(SceneryRecordsTest, ShippedSettingsRecordsDecode) {
  const std::filesystem::path file = std::filesystem::path(QM_BINARY_DIR) / "resources" / "Settings.bytes";
  // A skip ends the test here, so a build without content neither passes nor fails it.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the content is not built: " << file;
  std::ifstream in(file, std::ios::binary);
  // The empty braces become a default-constructed iterator, which marks the end of the stream.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  Platform::Application app;
  Quillmark::EngineSettings& settings = Quillmark::EngineSettings::instance();
  settings.Load(bytes, file.string());
  const auto background = settings.FindRecord<Quillmark::BackgroundData>("Background Data");
  ASSERT_NE(background, nullptr);
  // The nested record is held by pointer, so it is asserted before its duration and curve are
  // read.
  ASSERT_NE(background->data, nullptr);
  EXPECT_GT(background->data->duration, 0);
  EXPECT_FLOAT_EQ(background->data->curve.Evaluate(0.5f), 0.5f);
  EXPECT_NE(settings.FindRecord<Quillmark::BackgroundItemData>("Character Data"), nullptr);
  EXPECT_NE(settings.FindRecord<Quillmark::MusicManagerData>("Music Manager Data"), nullptr);
  EXPECT_NE(settings.FindRecord<Quillmark::KinematicsLoaderData>("Kinematics Loader Data"), nullptr);
}

}  // namespace
