/*
 * Operates a map of districts, layers, places and zoomed views through the calls of Map and reads
 * the outcome from the object tree. Names of enabled items gather in a list; what is seen follows
 * from that list, the open state, the active layer and the pops and fades that run over the next
 * frames. Tests therefore enable names, open the map or switch the layer, let time pass and then
 * look. The last two load saved tables, one into a newly instantiated map and one into a map
 * already in use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "scenery/ScenerySupport.h"
#include "scenery/map/District.h"
#include "scenery/map/Map.h"

namespace {

using Quillmark::Map::Map;

// The name is what paths in the object tree use, the id is what the map's calls match. The pier
// shows the difference: one id, with an object of its own in each of the harbour's two layers.
// Both texts go into the JSON unescaped, so they must hold no quotes or backslashes.
std::string Place(const std::string& name, const std::string& id) {
  return R"({ "name": ")" + name + R"(", "components": [ { "type": "RectTransform" }, { "type": "Place", "id": ")" +
         id + R"(" } ] })";
}

// The harbour has a day and a night layer, the town one layer, and the harbour a zoomed view.
// No random delays: pops take exactly 0.2 s.
const std::string s_mapTemplate = R"({
  "name": "MapRoot",
  "components": [ { "type": "Map", "content": "MapRoot/Content" },
                  { "type": "MapSettings", "popMaxDelay": 0, "depopMaxDelay": 0 } ],
  "children": [ { "name": "Content", "components": [ { "type": "RectTransform", "sizeDelta": [720, 1280] } ],
    "children": [
      { "name": "Harbour", "components": [ { "type": "RectTransform" }, { "type": "District", "id": "harbour" } ],
        "children": [ { "name": "Cursor" },
          { "name": "Day", "components": [ { "type": "Layer", "startActive": true } ],
            "children": [ )" + Place("Pier", "pier") +
                                  ", " + Place("Bar", "bar") + R"( ] },
          { "name": "Night", "components": [ { "type": "Layer", "startActive": true } ],
            "children": [ )" + Place("Pier", "pier") +
                                  R"( ] } ] },
      { "name": "Town", "components": [ { "type": "RectTransform" }, { "type": "District", "id": "town" } ],
        "children": [ { "name": "Cursor" },
          { "name": "Day", "components": [ { "type": "Layer", "startActive": true } ],
            "children": [ )" + Place("Church", "church") +
                                  R"( ] } ] },
      { "name": "HarbourZoom",
        "components": [ { "type": "RectTransform", "sizeDelta": [720, 1280] }, { "type": "ZoomedDisctrict", "id": "harbour", "startActive": true } ],
        "children": [ )" + Place("Boat", "boat") +
                                  R"( ] },
      { "name": "TownZoom",
        "components": [ { "type": "RectTransform", "sizeDelta": [720, 1280] }, { "type": "ZoomedDisctrict", "id": "town", "startActive": true } ] }
    ] } ] })";

// Each test starts from a new map that is closed, with nothing enabled and its first frame already
// run.
class MapTest : public SceneryTest::SceneryFixture {
 protected:
  MapTest() {
    WriteTemplate("Map", s_mapTemplate);
    root = &Platform::Resources::Instantiate("Map");
    map = root->GetComponent<Map>();
    app.Step();
  }

  // Paths start below Content and must exist, since the result is dereferenced without a check.
  // The first test passes an empty path to get Content itself.
  Platform::GameObject& At(const std::string& path) const { return *root->FindChild("Content/" + path); }
  // A place is seen when its object is active and it has grown to full size.
  bool Seen(const std::string& path) const {
    Platform::GameObject& place = At(path);
    return place.activeInHierarchy() && place.GetComponent<Platform::RectTransform>()->localScale().x == 1;
  }

  // A district is seen once its fade has brought it in (it starts transparent).
  bool Faded(const std::string& path) const {
    // The template lists no CanvasGroup for the districts, so the one read here is added at run
    // time. Pass only paths of objects that have one, such as districts.
    return At(path).activeInHierarchy() && At(path).GetComponent<Platform::CanvasGroup>()->alpha == 1;
  }

  Platform::GameObject* root = nullptr;
  Map* map = nullptr;
};

TEST_F(MapTest, StartsClosedAndShowsOnlyEnabledItems) {
  EXPECT_FALSE(At("").activeSelf()) << "content is hidden while the map is closed";
  // Names are made of lower-case ids and leave out the layer: harbour/pier enables what the checks
  // below call Harbour/Day/Pier.
  map->SetActiveItem("harbour", true);
  map->SetActiveItem("harbour/pier", true);
  map->Activate();
  RunFor(1);
  EXPECT_TRUE(Faded("Harbour"));
  EXPECT_TRUE(Seen("Harbour/Day/Pier"));
  EXPECT_FALSE(Seen("Harbour/Day/Bar")) << "a place never enabled stays hidden";
  EXPECT_FALSE(Faded("Town"));
}

TEST_F(MapTest, EnablingADistrictWhileOpenWaitsForTheNextOpening) {
  map->SetActiveItem("harbour", true);
  map->Activate();
  RunFor(1);
  // Enabled while the map is open, so these names go into the list but not onto the screen. The
  // second that follows would be long enough for the fade and the pop if they had started.
  map->SetActiveItem("town", true);
  map->SetActiveItem("town/church", true);
  RunFor(1);
  EXPECT_FALSE(Faded("Town"));
  EXPECT_FALSE(Seen("Town/Day/Church"));
  // Closed and reopened with no frame in between. Even so, the opening has to take up the items
  // that were enabled meanwhile.
  map->Deactivate();
  map->Activate();
  RunFor(1);
  EXPECT_TRUE(Seen("Town/Day/Church"));
}

TEST_F(MapTest, TwoPartNamesEnablePlacesInEveryLayer) {
  map->SetActiveItem("harbour", true);
  map->SetActiveItem("harbour/pier", true);
  map->Activate();
  // Layers count from 0 in the order of the children, so 1 is Night. The pier was enabled without
  // naming a layer and therefore has to appear here as well as in Day.
  map->SetLayer(1);
  RunFor(1);
  EXPECT_TRUE(Seen("Harbour/Night/Pier"));
}

// The list keeps names in the order they were first enabled, adds none twice and does not check
// them against the districts. Disabling a name takes it out again and leaves the rest in place.
TEST_F(MapTest, EnabledItemsAreListedOnce) {
  map->SetActiveItem("harbour/pier", true);
  map->SetActiveItem("harbour/pier", true);
  map->SetActiveItem("nowhere", true);
  EXPECT_EQ(map->activeItems(), (std::vector<std::string>{"harbour/pier", "nowhere"}))
      << "a name matching no district still changes the list";
  map->SetActiveItem("harbour/pier", false);
  EXPECT_EQ(map->activeItems(), std::vector<std::string>{"nowhere"});
}

// Counts single frames, which works only because the template sets the random delays to 0. Day has
// two enabled places, so the switch has to wait for the last of them: after the first frame both
// are still shrinking, after the second both are gone and the layer is switched off.
TEST_F(MapTest, NewLayerShowsOnlyAfterTheLastPlaceHasPoppedOut) {
  map->SetActiveItem("harbour", true);
  map->SetActiveItem("harbour/pier", true);
  map->SetActiveItem("harbour/bar", true);
  map->Activate();
  RunFor(1);
  map->SetLayer(1);
  app.Step();
  EXPECT_TRUE(At("Harbour/Day").activeSelf()) << "still popping out";
  EXPECT_FALSE(Seen("Harbour/Night/Pier"));
  app.Step();
  EXPECT_FALSE(At("Harbour/Day").activeSelf()) << "both places have popped out";
  EXPECT_FALSE(Seen("Harbour/Night/Pier")) << "the new layer pops in only now";
  // Half a second is ample for the 0.2 s pop of the new layer.
  RunFor(0.5);
  EXPECT_TRUE(Seen("Harbour/Night/Pier"));
}

// A switch normally goes on when the last place has popped out. Day shows no place when it is left
// here, so no pop would come to an end and the next layer would wait for ever if this case were
// not handled apart.
TEST_F(MapTest, SwitchingFromALayerWithoutEnabledPlacesStillShowsTheNext) {
  map->SetActiveItem("harbour", true);
  map->Activate();
  RunFor(1);
  map->SetActiveItem("harbour/pier", true);
  map->SetLayer(1);
  RunFor(1);
  EXPECT_FALSE(At("Harbour/Day").activeSelf());
  EXPECT_TRUE(Seen("Harbour/Night/Pier"));
}

// Views are opened one by one by their id, and several can be open together. Closing ignores the
// id: "another id" matches neither view, yet both go.
TEST_F(MapTest, ClosingTheZoomClosesEveryOpenView) {
  map->Activate();
  map->SetZoomActive("harbour", true);
  map->SetZoomActive("town", true);
  RunFor(1);
  EXPECT_TRUE(At("HarbourZoom").activeSelf());
  EXPECT_TRUE(At("TownZoom").activeSelf());
  map->SetZoomActive("another id", false);
  RunFor(1);
  EXPECT_FALSE(At("HarbourZoom").activeSelf());
  EXPECT_FALSE(At("TownZoom").activeSelf());
  EXPECT_FALSE(map->zoomActive());
}

TEST_F(MapTest, ZoomedPlacesAreNamedWithOrWithoutTheirView) {
  map->Activate();
  map->SetZoomActive("harbour", true);
  map->SetActiveZoomedItem("boat", true);  // one part: the place in any zoomed view
  RunFor(2);
  EXPECT_TRUE(Seen("HarbourZoom/Boat"));
  map->SetActiveZoomedItem("town/boat", false);  // another view's place of that name: not this one
  // Closing and opening again makes the view read the list of enabled items afresh. The boat is
  // still there, which shows that disabling town/boat did not reach the harbour's place of the
  // same name.
  map->SetZoomActive("harbour", false);
  map->SetZoomActive("harbour", true);
  RunFor(2);
  EXPECT_TRUE(Seen("HarbourZoom/Boat"));
  map->SetZoomActive("harbour", false);
  RunFor(2);
  map->SetActiveZoomedItem("boat", false);
  map->SetZoomActive("harbour", true);
  RunFor(2);
  EXPECT_FALSE(Seen("HarbourZoom/Boat"));
}

// The map stays closed throughout, so Content is inactive. That is why the checks read activeSelf,
// the cursor's own flag, which does not depend on its parents.
TEST_F(MapTest, CursorMarksOneDistrict) {
  map->MovePlayerCursor("town");
  EXPECT_TRUE(At("Town/Cursor").activeSelf());
  EXPECT_FALSE(At("Harbour/Cursor").activeSelf());
  map->MovePlayerCursor("harbour");
  EXPECT_FALSE(At("Town/Cursor").activeSelf());
  EXPECT_TRUE(At("Harbour/Cursor").activeSelf());
}

// Sets one piece of each kind of state, saves it, and expects all of it back in a second map that
// shares nothing with the first but the saved table.
TEST_F(MapTest, ResumedGameRestoresTheWholeMap) {
  map->SetActiveItem("harbour", true);
  map->SetActiveItem("harbour/pier", true);
  map->SetActiveZoomedItem("harbour/boat", true);
  map->SetLayer(1);
  map->MovePlayerCursor("harbour");
  map->Activate();
  map->SetZoomActive("harbour", true);
  Quillmark::Nrbf::Hashtable saved;
  map->SaveData(saved);
  // Three items were enabled, but only harbour and harbour/pier are counted. The zoomed
  // harbour/boat is kept apart from this list.
  EXPECT_EQ(Quillmark::Nrbf::ListItems(*saved.Find("MapActiveItems")).size(), 2u);
  EXPECT_EQ(saved.Find("MapActiveLayer")->As<int32_t>(), 1);

  // A new game scene reads the save.
  Platform::Object::Destroy(root);
  // One frame lets the destroyed map go before its successor is created.
  app.Step();
  root = &Platform::Resources::Instantiate("Map");
  map = root->GetComponent<Map>();
  // Loaded before the new map has run a frame, unlike the fixture's map. What the components do
  // when they start comes afterwards and must not hide what loading has just opened.
  map->LoadData(saved);
  RunFor(2);
  EXPECT_TRUE(map->active());
  EXPECT_EQ(map->activeLayer(), 1);
  EXPECT_TRUE(Seen("Harbour/Night/Pier"));
  EXPECT_FALSE(At("Harbour/Day").activeSelf());
  EXPECT_TRUE(At("Harbour/Cursor").activeSelf());
  EXPECT_TRUE(At("HarbourZoom").activeSelf()) << "the open zoomed view survives the scene's first frame";
  EXPECT_TRUE(Seen("HarbourZoom/Boat"));
}

// Each entry stands for itself: a value of the wrong type is passed over like a missing one. The
// text in place of the list leaves harbour enabled, and the absent layer entry leaves layer 1.
TEST_F(MapTest, SaveWithoutMapEntriesKeepsTheMapAsItIs) {
  map->SetActiveItem("harbour", true);
  map->SetLayer(1);
  Quillmark::Nrbf::Hashtable old;
  old.Set("MapActiveItems", Quillmark::Nrbf::Value::String("not a list"));
  map->LoadData(old);
  EXPECT_EQ(map->activeLayer(), 1);
  EXPECT_EQ(map->activeItems(), std::vector<std::string>{"harbour"});
  EXPECT_FALSE(map->active());
}

}  // namespace
