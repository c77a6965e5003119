// The library's configuration values read from talvodll.ini.
#pragma once

namespace talvo {

// Owned by the configuration code; one instance lives in the library's Context.
struct Config {
};

}  // namespace talvo
