#pragma once

#include "platform/runtime/exceptions.h"

// A block that cannot be laid out (a table with too many columns). The cell
// drops the block and carries on with the rest; the document shows the
// message once its layout has ended.
class EProcessError : public Exception {
  public:
    using Exception::Exception;
};
