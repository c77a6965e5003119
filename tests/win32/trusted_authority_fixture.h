// The test authority of the TLS tests under Wine, and putting it into the machine's root store.
#pragma once

#include <windows.h>

#include <vector>

namespace testsupport {

// The authority's certificate, DER-encoded, from the PEM file TALVO_WEB_CA names; empty when
// it cannot be read.
std::vector<BYTE> testAuthority();

// Puts a certificate into the machine's trusted root store for the object's life. The store is
// closed after each change so that the change reaches the registry before a chain is built;
// Wine's chain engine reads the roots once per process, so trust before the first TLS call.
class TrustedAuthority {
 public:
  explicit TrustedAuthority(const std::vector<BYTE>& der);
  ~TrustedAuthority();
  TrustedAuthority(const TrustedAuthority&) = delete;
  TrustedAuthority& operator=(const TrustedAuthority&) = delete;
  bool added() const { return added_; }

 private:
  std::vector<BYTE> der_;
  bool added_ = false;
};

}  // namespace testsupport
