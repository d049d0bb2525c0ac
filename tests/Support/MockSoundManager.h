// A sound manager whose every operation is a mock, for tests of what calls it.
#pragma once

#include <gmock/gmock.h>

#include "Src/Sound/SoundManagerImpl.h"

namespace TestSupport
{
using Common::FixedVector3;
using Gnar::CSoundStopListener;

// Each call goes to gmock instead of a sound system. A method without an expectation still accepts
// calls, with a warning, and returns its type's default. Set expectations before the code under
// test makes its calls.
class CMockSoundManager : public Gnar::CSoundManagerImpl
{
public:
    // Made in MockSoundManager.cpp, with the mock's code: a test that includes this compiles
    // none of it.
    CMockSoundManager();
    // Destroying the mock verifies its expectations, so a mock that is leaked or outlives the test
    // reports missing calls late or not at all.
    ~CMockSoundManager() override;

    // Returns false unless a test gives it an action, so code that checks the result sees a failed
    // start.
    MOCK_METHOD(bool, Init, (), (override));
    MOCK_METHOD(void, Shutdown, (), (override));
    MOCK_METHOD(void, Update, (float), (override));
    MOCK_METHOD(void, SetMasterVolume, (float), (override));
    MOCK_METHOD(float, GetMasterVolume, (), (override));
    MOCK_METHOD(void, SetGroupVolume, (int, float), (override));
    MOCK_METHOD(void, SetCategoryVolume, (int, float), (override));
    MOCK_METHOD(float, GetCategoryVolume, (int), (override));
    MOCK_METHOD(uint32_t, GetChannelSoundId, (int), (override));
    MOCK_METHOD(void, SetListener,
                (const Common::Vector3&, const Common::Vector3&, const Common::Vector3&, int), (override));
    MOCK_METHOD(void, LoadSound, (uint32_t, const char*, int, bool, uint32_t, uint32_t), (override));
    MOCK_METHOD(void, StopCategory, (int), (override));
    MOCK_METHOD(void, PauseVoices, (), (override));
    MOCK_METHOD(void, ResumeVoices, (), (override));
    MOCK_METHOD(void, PlayMusic, (uint32_t, bool, bool, float), (override));
    MOCK_METHOD(void, StopMusic, (bool), (override));
    MOCK_METHOD(void, PauseMusic, (bool), (override));
    MOCK_METHOD(void, ResumeMusic, (bool), (override));
    MOCK_METHOD(void, PlayGuiSound, (uint32_t), (override));
    MOCK_METHOD(void, Play2DSound, (uint32_t), (override));
    // The default result is 0; a test that must tell channels apart has to return its own numbers.
    MOCK_METHOD(int, Play3DSound, (uint32_t, int, const FixedVector3&, bool, float, float, float, float, int),
                (override));
    // The position is a pointer here, so a plain matcher compares addresses; use Pointee to
    // compare the vector's value.
    MOCK_METHOD(int, PlayAttached3DSound,
                (uint32_t, int, const FixedVector3*, bool, float, float, float, float, int), (override));
    // By default nothing is written through the pointer and the listener is never called; a test
    // that needs either must do it in an action.
    MOCK_METHOD(int, PlayVoice, (uint32_t, uint32_t*, CSoundStopListener*), (override));
    MOCK_METHOD(int, Play3DVoice, (uint32_t, uint32_t*, int, const FixedVector3*, float, float, float),
                (override));
    MOCK_METHOD(void, StopChannel, (int), (override));
    MOCK_METHOD(void, SetChannelPaused, (int, bool), (override));
    MOCK_METHOD(void, SetChannelPosition, (int, const FixedVector3&), (override));
    MOCK_METHOD(int, GetDriverCount, (), (override));
    MOCK_METHOD(bool, SetDriver, (int), (override));
    MOCK_METHOD(int, GetDriver, (), (override));
    // The default action returns false and leaves the buffer untouched, so an action returning
    // true must also fill it.
    MOCK_METHOD(bool, GetDriverName, (int, char*), (override));
};

// The mock that lets through the calls a test does not expect, made in one place like the mock.
class CNiceMockSoundManager : public ::testing::NiceMock<CMockSoundManager>
{
public:
    // Nice only silences calls to methods with no expectation. Once a method has an EXPECT_CALL, a
    // call whose arguments match none still fails the test.
    CNiceMockSoundManager();
    ~CNiceMockSoundManager() override;
};
} // namespace TestSupport
