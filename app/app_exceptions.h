#pragma once

#include "platform/runtime/exceptions.h"

// Messages for the user about a document that could not be shown ("Abort on
// user request", "Unsupported protocol: ", failures of a whole page): shown in
// a plain message box, without an error icon.
class ESpecialException : public Exception {
  public:
    using Exception::Exception;
};

// A response whose content type the viewer refuses ("Can't handle Content
// Type: "), shown in the standard error box.
class EContentTypeError : public Exception {
  public:
    using Exception::Exception;
};
