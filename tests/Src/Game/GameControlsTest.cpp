// The game's input layers and key bindings.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Window/DisplayModes.h"
#include "Src/Config/Config.h"
#include "Src/Game/GameControls.h"
#include "Src/Game/GameControlsListener.h"
#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"
#include "ZorInput/ControllerEventArg.h"

namespace
{
using Gnar::CConfig;
using Gnar::CGameControls;

// The listeners log themselves in a shared list and give a fixed answer, so a test can read from
// the list which ones an event reached, in what order, and where the walk stopped. The key table
// tests instead feed copies of the configured bindings to RebuildKeyTable and read back the
// resulting key-to-action table.
class CListener : public Gnar::CGameControlsListener
{
public:
    CListener(int layer, bool takes, std::vector<const CListener*>& calls) : m_bTakes(takes), m_rCalls(calls)
    {
        // AddListener is given no layer, so the layer has to be set on the listener before it is
        // added.
        m_iLayer = layer;
    }
    bool KeyDown(const ZorInput::CKeyEvent&) override { return Call(); }
    bool KeyUp(const ZorInput::CKeyEvent&) override { return Call(); }
    bool MouseMove(const ZorInput::CMouseEvent&) override { return Call(); }
    bool MouseDown(const ZorInput::CMouseEvent&, int32_t) override { return Call(); }
    bool MouseUp(const ZorInput::CMouseEvent&, int32_t) override { return Call(); }

private:
    bool Call()
    {
        m_rCalls.push_back(this);
        return m_bTakes;
    }
    bool m_bTakes;
    // Held by reference, so the list must outlive the listeners; the tests declare it before them.
    std::vector<const CListener*>& m_rCalls;
};

TEST(GameControlsTest, ALayerZeroTakerHidesAPressFromTheOtherLayers)
{
    CGameControls controls;
    std::vector<const CListener*> calls;
    CListener second(2, true, calls);
    CListener first(1, true, calls);
    CListener passer(0, false, calls);
    CListener taker(0, true, calls);
    // The layers are added in the order 2, 1, 0, so the calls checked below follow the layer
    // number and not the order of adding.
    controls.AddListener(&second);
    controls.AddListener(&first);
    controls.AddListener(&passer);
    controls.AddListener(&taker);
    ZorInput::CKeyEvent key;
    EXPECT_TRUE(controls.OnKeyDown(key));
    // The passer returns false and the walk goes on; the taker returns true and ends it before
    // layers 1 and 2.
    EXPECT_EQ(calls, (std::vector<const CListener*>{&passer, &taker}));
    EXPECT_EQ(controls.GetKeyCapture(), &taker);
    EXPECT_EQ(controls.GetMouseCapture(), nullptr);

    // Without a taker in layer 0 the walk goes on to layer 1; a release changes no capture.
    controls.RemoveListener(&taker, 0);
    calls.clear();
    controls.OnKeyUp(key);
    // The first listener takes the release in layer 1, so the second in layer 2 is not asked.
    EXPECT_EQ(calls, (std::vector<const CListener*>{&passer, &first}));
    EXPECT_EQ(controls.GetKeyCapture(), &taker);

    ZorInput::CMouseEvent button;
    controls.OnMouseDown(button);
    // A mouse press sets its own capture, apart from the key capture, to the listener that took
    // it.
    EXPECT_EQ(controls.GetMouseCapture(), &first);
}

TEST(GameControlsTest, AListenerAddedTwiceIsHeldOnce)
{
    CGameControls controls;
    std::vector<const CListener*> calls;
    CListener listener(1, false, calls);
    controls.AddListener(&listener);
    controls.AddListener(&listener);
    EXPECT_EQ(controls.GetLayer(1).Count(), 1);
    controls.OnMouseMove(ZorInput::CMouseEvent());
    EXPECT_EQ(calls.size(), 1u);
}

class KeyTableTest : public ::testing::Test
{
protected:
    // The data home is redirected before the configuration is built; this relies on the members
    // being declared in the order folder, guard, configuration.
    KeyTableTest() : m_dataHome("XDG_DATA_HOME", m_folder.Path().c_str()), m_config(Platform::DisplayInfo{})
    {
        for (int i = 0; i < CConfig::kActionCount; ++i)
        {
            // The tests change these copies and leave the configuration's own bindings as they
            // were.
            m_primary[i] = m_config.m_aPrimaryKeys[i];
            m_secondary[i] = m_config.m_aSecondaryKeys[i];
        }
    }

    TestSupport::CTempFolder m_folder;
    TestSupport::CEnvironmentGuard m_dataHome;
    CConfig m_config;
    int32_t m_primary[CConfig::kActionCount] = {};
    int32_t m_secondary[CConfig::kActionCount] = {};
    CGameControls m_controls;
};

TEST_F(KeyTableTest, ByDefaultTheDigitOneIsTheAvatarKey)
{
    m_controls.RebuildKeyTable(m_primary, m_secondary);
    EXPECT_EQ(m_primary[CConfig::ACTION_SQUAD1], 1);
    // The squad action is bound to code 1 too, but a code holds a single action, and here the
    // avatar action has it.
    EXPECT_EQ(m_controls.m_aKeyToAction[1], CConfig::ACTION_AVATAR);
    EXPECT_EQ(m_controls.m_aKeyToAction[1], 11);
    EXPECT_EQ(m_controls.m_aKeyToAction[144], -1);
}

TEST_F(KeyTableTest, WorldMapOnTheObjectiveKeyLeavesObjectiveKeyless)
{
    m_controls.RebuildKeyTable(m_primary, m_secondary);
    const int32_t objectiveKey = m_controls.m_aPrimaryKeys[CConfig::ACTION_OBJECTIVE];
    // Code 144 stands for no key; with it the clash below would prove nothing.
    ASSERT_NE(objectiveKey, 144);
    m_primary[CConfig::ACTION_WORLD_MAP] = objectiveKey;
    m_controls.RebuildKeyTable(m_primary, m_secondary);
    EXPECT_EQ(m_controls.m_aKeyToAction[objectiveKey], CConfig::ACTION_WORLD_MAP);
    // The scan covers all 145 codes, 0 to 144, so a secondary key leading to the objective would
    // fail as well.
    for (int code = 0; code < 145; ++code)
        EXPECT_NE(m_controls.m_aKeyToAction[code], CConfig::ACTION_OBJECTIVE) << code;
}

TEST_F(KeyTableTest, UnbindingClearsTheKeyAndCodesOutsideTheTableChangeNothing)
{
    m_controls.RebuildKeyTable(m_primary, m_secondary);
    std::vector<int32_t> table(m_controls.m_aKeyToAction, m_controls.m_aKeyToAction + 145);
    std::vector<int32_t> primary(m_controls.m_aPrimaryKeys,
                                 m_controls.m_aPrimaryKeys + CConfig::kActionCount);
    // -1 and 145 lie just outside the valid range 0 to 144; the other two lie far outside.
    for (int32_t code : {-1, 145, -1000, 100000})
    {
        SCOPED_TRACE(code);
        int32_t bad[CConfig::kActionCount];
        for (int32_t& value : bad)
            value = code;
        m_controls.RebuildKeyTable(bad, bad);
        EXPECT_EQ(std::vector<int32_t>(m_controls.m_aKeyToAction, m_controls.m_aKeyToAction + 145), table);
        EXPECT_EQ(std::vector<int32_t>(m_controls.m_aPrimaryKeys,
                                       m_controls.m_aPrimaryKeys + CConfig::kActionCount),
                  primary);
    }
    const int32_t leftKey = m_controls.m_aPrimaryKeys[CConfig::ACTION_LEFT];
    ASSERT_NE(leftKey, 144);
    // Unlike the codes above, 144 is accepted: it is stored as the binding, and the entry of the
    // former key falls back to -1.
    m_primary[CConfig::ACTION_LEFT] = 144;
    m_controls.RebuildKeyTable(m_primary, m_secondary);
    EXPECT_EQ(m_controls.m_aPrimaryKeys[CConfig::ACTION_LEFT], 144);
    EXPECT_EQ(m_controls.m_aKeyToAction[leftKey], -1);
}
} // namespace
