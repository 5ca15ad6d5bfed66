#pragma once

#include <string>

#include "fetch/url_connection.h"

// Reads a document or picture of the program's own resources for a "res"
// URL: "res:///page0.htm" is the "HTML" resource "PAGE0", "res:///circle3.gif"
// the "GIF" resource "CIRCLE3" (the name is tried with its extension first).
// Failures raise EResNotFound: "Can't find resource: " or "Can't load
// resource: " followed by the name.
class TResourceConnection : public TURLConnection {
  public:
    void Get(const std::string& URL) override;
};
