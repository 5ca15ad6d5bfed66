#pragma once

#include <optional>
#include <string>

#include "platform/runtime/object.h"

// A link destination: the URL and the name of the frame it opens in.
class TUrlTarget : public TObject {
  public:
    // A missing argument leaves its field as it is; a given one replaces it,
    // so an empty string empties the field.
    void Assign(const std::optional<std::string>& url, const std::optional<std::string>& target);
    void Clear();

    std::string Url;
    std::string Target;
};
