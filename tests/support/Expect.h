#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

namespace dt::test {

// Runs action and expects it to fail with an error of exactly the class
// errorClass (not a class derived from it) and this message.  Tables whose
// rows fail with different classes keep the class in the row.
inline void expectError(const std::function<void()>& action, const std::type_info& errorClass,
                        const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no error, expected " << errorClass.name() << " \"" << message << "\"";
    } catch (const std::exception& error) {
        EXPECT_TRUE(typeid(error) == errorClass)
            << "a " << typeid(error).name() << " \"" << error.what() << "\", expected " << errorClass.name();
        EXPECT_EQ(std::string(error.what()), message);
    }
}

// Runs action and expects it to fail with exactly this error class (not a
// class derived from it) and this message.
template <class Error, class Action> void expectError(Action&& action, const std::string& message)
{
    expectError(std::function<void()>(std::forward<Action>(action)), typeid(Error), message);
}

} // namespace dt::test
