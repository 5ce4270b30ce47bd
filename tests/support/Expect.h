#pragma once

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace dt::test {

// Runs action and expects it to fail with exactly this error class (not a
// class derived from it) and this message.
template <class Error, class Action> void expectError(Action&& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no error, expected " << typeid(Error).name() << " \"" << message << "\"";
    } catch (const Error& error) {
        EXPECT_EQ(typeid(error), typeid(Error)) << "a " << typeid(error).name() << " instead";
        EXPECT_EQ(std::string(error.what()), message);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "a " << typeid(error).name() << " \"" << error.what() << "\", expected "
                      << typeid(Error).name() << " \"" << message << "\"";
    }
}

} // namespace dt::test
