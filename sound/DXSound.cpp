#include "sound/DXSound.h"

namespace dt {

void TDXSound::Initialize()
{
    if (initialized_)
        Finalize();
    initialized_ = true;
}

void TDXSound::Finalize()
{
    initialized_ = false;
}

} // namespace dt
