#pragma once

#include <stdexcept>
#include <string>

namespace dt {

// Every failure the program reports is an exception carrying the text the
// user sees.  The class tells callers which kind of failure it was; the
// handler guard shows the text in a message box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) { }
};

// A class name and its base cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define DT_DECLARE_ERROR(Name, Base)                                                                                   \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    }
// NOLINTEND(bugprone-macro-parentheses)

// Text to integer conversion: "'%s' is not a valid integer value".
DT_DECLARE_ERROR(EConvertError, Exception);
// "Cannot open file %s".
DT_DECLARE_ERROR(EFOpenError, Exception);
// "Cannot create file %s".
DT_DECLARE_ERROR(EFCreateError, Exception);
// "Stream read error" and other short reads.
DT_DECLARE_ERROR(EReadError, Exception);
// "Stream write error", a full disk or a failed rename.
DT_DECLARE_ERROR(EWriteError, Exception);
// Kit file structure: "Invalid stream format", "Property does not exist".
DT_DECLARE_ERROR(EFilerError, Exception);
// A pattern name that cannot become a file name, and similar refusals.
DT_DECLARE_ERROR(EInvalidName, Exception);

DT_DECLARE_ERROR(EWaveStreamError, Exception);
DT_DECLARE_ERROR(EWaveCollectionError, Exception);
DT_DECLARE_ERROR(EAudioStreamError, Exception);
DT_DECLARE_ERROR(EDXSoundError, Exception);
DT_DECLARE_ERROR(EDirectXError, Exception);
DT_DECLARE_ERROR(EDirectSoundError, EDirectXError);
DT_DECLARE_ERROR(EDirectSoundBufferError, EDirectSoundError);

#undef DT_DECLARE_ERROR

// Replaces the first "%s" of a message pattern with a value.
std::string formatMessage(const std::string& pattern, const std::string& value);

} // namespace dt
