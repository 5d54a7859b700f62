// UTF-8 text as code points and back, for the characters a model is made of.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Text that is not well-formed UTF-8; what() says so in the program's words.
class TUtf8Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The code points of well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF); anything else throws TUtf8Error.
std::u32string DecodeUtf8(std::string_view text);
// The UTF-8 of one code point (a surrogate or a value beyond U+10FFFF gives
// U+FFFD).
std::string EncodeUtf8(char32_t c);
