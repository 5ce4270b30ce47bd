#pragma once

namespace dt {

// The sound device of a window.  Opening it without a working output (no
// sound card, a machine without audio) leaves it closed.
class TDXSound {
public:
    TDXSound() = default;
    virtual ~TDXSound() = default;
    TDXSound(const TDXSound&) = delete;
    TDXSound& operator=(const TDXSound&) = delete;

    void Initialize();
    void Finalize();
    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

} // namespace dt
