/*
 * Checks the conversion between decibels and linear gain, and a mixer of named groups whose faders
 * are reached through exposed parameter names. A value set by parameter name is held to -80 to 20
 * dB, becomes a linear gain and is multiplied by the gain of the parent group, up to Master, which
 * a new mixer already has. A group has to exist before a parameter can be exposed for it or a
 * child placed under it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/audio/AudioMixer.h"

namespace hush::engine {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// An input and its expected result in either direction: From is decibels in the first test and
// linear gain in the second.
struct Conversion {
    float From;
    float To;
};

TEST(AudioMixer, DecibelsBecomeLinearGainWithExactSilenceFromMinus80Down) {
    const Conversion cases[] = {
        {0.f, 1.f},           {20.f, 10.f}, {-20.f, 0.1f},    {-6.0206f, 0.5f}, {-40.f, 0.01f},   {-60.f, 0.001f},
        {-79.9f, 1.0116e-4f}, {-80.f, 0.f}, {-80.0001f, 0.f}, {-200.f, 0.f},    {-infinity, 0.f}, {nan, 0.f},
    };
    for (const Conversion& conversion : cases) {
        SCOPED_TRACE(conversion.From);
        const float linear = DecibelsToLinear(conversion.From);
        // Silence has to be exactly 0. The other gains get a tolerance that scales with them, so
        // the small ones are held as tightly as the large: 0.001 may be off by 1e-7.
        if (conversion.To == 0.f) {
            EXPECT_EQ(linear, 0.f);
        } else {
            EXPECT_NEAR(linear, conversion.To, conversion.To * 1e-4f);
        }
    }
}

TEST(AudioMixer, LinearGainBecomesDecibelsFlooredAtMinus80) {
    // Zero, negative and NaN gains have no usable logarithm and must give the floor. 0.0001 lands
    // on it by itself, as 20 * log10(0.0001) = -80.
    const Conversion cases[] = {
        {1.f, 0.f},       {10.f, 20.f},      {0.5f, -6.0206f}, {0.25f, -12.0412f}, {0.001f, -60.f},
        {0.0001f, -80.f}, {0.00001f, -80.f}, {0.f, -80.f},     {-1.f, -80.f},      {nan, -80.f},
    };
    for (const Conversion& conversion : cases) {
        SCOPED_TRACE(conversion.From);
        EXPECT_NEAR(LinearToDecibels(conversion.From), conversion.To, 1e-3f);
    }
}

TEST(AudioMixer, ExposedParametersSetAndReadAGroupsFaderInDecibels) {
    AudioMixer mixer;
    AudioMixerGroup& effects = mixer.AddGroup("Effects");
    mixer.ExposeVolume("MasterVolume", "Master");
    mixer.ExposeVolume("EffectsVolume", "Effects");

    // Starts away from the expected 0, so a GetFloat that returns true without writing is caught.
    float value = 123.f;
    EXPECT_TRUE(mixer.GetFloat("EffectsVolume", value));
    EXPECT_EQ(value, 0.f) << "a fader starts at 0 dB";
    EXPECT_TRUE(mixer.SetFloat("EffectsVolume", -60.f));
    EXPECT_TRUE(mixer.GetFloat("EffectsVolume", value));
    EXPECT_EQ(value, -60.f);
    EXPECT_NEAR(effects.Gain(), 0.001f, 1e-7f);

    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -6.0206f));
    // The gains multiply: 0.5 from Master times 0.001 from Effects.
    EXPECT_NEAR(effects.Gain(), 0.0005f, 1e-7f) << "a group takes on its parent's gain";
    EXPECT_NEAR(mixer.Master().Gain(), 0.5f, 1e-5f);

    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -80.f));
    EXPECT_EQ(effects.Gain(), 0.f) << "-80 dB above silences everything below";
    EXPECT_EQ(&effects.Mixer(), &mixer);
    EXPECT_EQ(effects.Parent(), &mixer.Master());
}

TEST(AudioMixer, ValuesAreHeldToTheFadersRangeAndNanOrUnknownNamesChangeNothing) {
    AudioMixer mixer;
    mixer.ExposeVolume("MasterVolume", "Master");
    float value = 0.f;
    // An out-of-range value is clamped, not refused, so SetFloat still returns true.
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -100.f));
    EXPECT_TRUE(mixer.GetFloat("MasterVolume", value));
    EXPECT_EQ(value, -80.f);
    EXPECT_EQ(mixer.Master().Gain(), 0.f);
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", 30.f));
    EXPECT_TRUE(mixer.GetFloat("MasterVolume", value));
    EXPECT_EQ(value, 20.f);
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -infinity));
    EXPECT_TRUE(mixer.GetFloat("MasterVolume", value));
    EXPECT_EQ(value, -80.f);

    // Minus infinity can be ordered and clamps to the floor; NaN cannot, so it is refused.
    EXPECT_FALSE(mixer.SetFloat("MasterVolume", nan));
    EXPECT_TRUE(mixer.GetFloat("MasterVolume", value));
    EXPECT_EQ(value, -80.f) << "a NaN leaves the fader where it was";

    EXPECT_FALSE(mixer.SetFloat("MusicVolume", -10.f));
    float untouched = 7.f;
    EXPECT_FALSE(mixer.GetFloat("MusicVolume", untouched));
    EXPECT_EQ(untouched, 7.f);
    EXPECT_FALSE(mixer.GetFloat("Master", untouched)) << "groups are not parameters";
}

TEST(AudioMixer, GroupsAndParametersNeedUniqueNamesAndExistingTargets) {
    AudioMixer mixer;
    mixer.AddGroup("Effects");
    mixer.AddGroup("Footsteps", "Effects");
    EXPECT_EQ(mixer.FindGroup("Footsteps")->Parent(), mixer.FindGroup("Effects"));
    EXPECT_EQ(mixer.FindGroup("Music"), nullptr);
    EXPECT_THROW(mixer.AddGroup("Effects"), std::invalid_argument);
    EXPECT_THROW(mixer.AddGroup("Master"), std::invalid_argument);
    EXPECT_THROW(mixer.AddGroup(""), std::invalid_argument);
    EXPECT_THROW(mixer.AddGroup("Wind", "Ambience"), std::invalid_argument);
    mixer.ExposeVolume("EffectsVolume", "Effects");
    // The parameter name is taken, even though this call aims it at another group.
    EXPECT_THROW(mixer.ExposeVolume("EffectsVolume", "Master"), std::invalid_argument);
    EXPECT_THROW(mixer.ExposeVolume("MusicVolume", "Music"), std::invalid_argument);
    EXPECT_THROW(mixer.ExposeVolume("", "Master"), std::invalid_argument);
}

}  // namespace
}  // namespace hush::engine
