/*
 * Clamps and rounds the tempo knob's value to a whole step delay, shows a delay as a readout, and
 * applies the pattern's tempo to the step timer.
 */
#include "sequencer/Sequencer.h"

#include "common/Numbers.h"

#include <algorithm>

namespace dt {

std::string tempoReadout(int stepDelay)
{
    if (stepDelay == 0)
        return "0";
    // A delay of 60 reads as 7200 / 60 = 120; the zero case above keeps this from dividing by
    // zero.
    return intToStr(roundHalfEven(7200.0 / stepDelay));
}

int knobTempo(double value)
{
    return roundHalfEvenInt(std::clamp<double>(value, music::Pattern::kTempoMin, music::Pattern::kTempoMax));
}

void TSequence::DelayChange()
{
    StepDelay = pattern_.tempo();
    StepInterval = 2 * StepDelay;
    // The timer follows the pattern only with PerPatternSpeed, but the readout is updated either
    // way.
    if (PerPatternSpeed)
        DXTimer1.SetInterval(static_cast<uint16_t>(StepInterval));
    Label6.setCaption(tempoReadout(StepDelay));
}

} // namespace dt
