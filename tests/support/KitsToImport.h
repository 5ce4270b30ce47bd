#pragma once

#include "SoundFiles.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dt::test {

// Small kits of other programs, written where a test asks: short WAV and
// FLAC sounds of one steady value each, so that the value tells which
// sample a kit sound came from.

// frames of one 16-bit value, mono, at 44 100 Hz; WAV or FLAC by format.
inline void writeSteadySound(const std::string& path, int value, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                             int frames = 2000)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeSoundFile(path, format, 44100, 1, std::vector<double>(static_cast<size_t>(frames), value / 32767.0));
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A Hydrogen kit in folder/ (its drumkit.xml and samples).  Its sounds at
// full velocity, in order: "Kick" 12000 (the loud layer of two, FLAC),
// "Snare drum of great renown" 9000 (the layer reaching highest where none
// reaches 1.0), "Snare drum, other" 7000 (first component of two), "Hat"
// 5000 (the old single file); an instrument without a sample is left out.
// Cut to ten characters the two snares' names are alike.
inline void writeHydrogenKit(const std::string& folder)
{
    writeSteadySound(folder + "/kick-soft.wav", 4000);
    writeSteadySound(folder + "/kick-hard.flac", 12000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    writeSteadySound(folder + "/snare/soft.wav", 3000);
    writeSteadySound(folder + "/snare/loud.wav", 9000);
    writeSteadySound(folder + "/other.wav", 7000);
    writeSteadySound(folder + "/other-room.wav", 1000);
    writeSteadySound(folder + "/hat.wav", 5000);
    writeText(folder + "/drumkit.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<drumkit_info xmlns="http://www.hydrogen-music.org/drumkit">
  <name>Test Kit</name>
  <author>the tests</author>
  <instrumentList>
    <instrument>
      <id>0</id>
      <name>Kick</name>
      <pan_L>0.5</pan_L>
      <layer><filename>kick-soft.wav</filename><min>0</min><max>0.5</max></layer>
      <layer><filename>kick-hard.flac</filename><min>0.5</min><max>1</max></layer>
    </instrument>
    <instrument>
      <id>1</id>
      <name>Snare drum of great renown</name>
      <layer><filename>snare/soft.wav</filename><min>0</min><max>0.4</max></layer>
      <layer><filename>snare/loud.wav</filename><min>0.4</min><max>0.8</max></layer>
    </instrument>
    <instrument>
      <id>2</id>
      <name>Snare drum, other</name>
      <instrumentComponent>
        <component_id>0</component_id>
        <layer><filename>other.wav</filename><min>0</min><max>1</max></layer>
      </instrumentComponent>
      <instrumentComponent>
        <component_id>1</component_id>
        <layer><filename>other-room.wav</filename><min>0</min><max>1</max></layer>
      </instrumentComponent>
    </instrument>
    <instrument>
      <id>3</id>
      <filename>hat.wav</filename>
      <name>Hat</name>
    </instrument>
    <instrument>
      <id>4</id>
      <name>Empty</name>
    </instrument>
  </instrumentList>
</drumkit_info>
)");
}

// An SFZ kit in folder/ (kit.sfz and samples/): key 36 "Kick" plays
// "kick hard.wav" (12000) at velocity 127, "kick soft.wav" (4000) below;
// keys 37 and 38, "Side Stick" and "Snare", play snare.flac (9000); key 100
// lies outside the drum range.  Read through a default_path, a #define and
// note names; a release sample and one envelope opcode are left out.
inline void writeSfzKit(const std::string& folder)
{
    writeSteadySound(folder + "/samples/kick hard.wav", 12000);
    writeSteadySound(folder + "/samples/kick soft.wav", 4000);
    writeSteadySound(folder + "/samples/snare.flac", 9000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // Written as some editors write UTF-8: with a byte order mark.
    writeText(folder + "/kit.sfz",
              "\xEF\xBB\xBF"
              R"(// a small drum kit
#define $KICK 36
<control> default_path=samples/
<group> lovel=64 hivel=127
<region> key=$KICK trigger=release sample=kick soft.wav
<region> key=$KICK sample=kick hard.wav
<group> lovel=1 hivel=63
<region> key=$KICK sample=kick soft.wav
<group>
/* the snare answers two keys */
<region> lokey=c#2 hikey=d2 pitch_keycenter=d2 sample=snare.flac ampeg_release=0.3
<region> key=100 sample=kick soft.wav
)");
}

} // namespace dt::test
