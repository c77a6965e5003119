// The test authority of the TLS tests under Wine, and putting it into the machine's root store.
#include "win32/trusted_authority_fixture.h"

#include <wincrypt.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

namespace {

HCERTSTORE openRoot() { return CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root"); }

}  // namespace

std::vector<BYTE> testAuthority() {
  const char* path = std::getenv("TALVO_WEB_CA");
  std::ifstream file(path ? path : "", std::ios::binary);
  std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DWORD size = 0;
  if (pem.empty() ||
      !CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
    return {};
  std::vector<BYTE> der(size);
  if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) return {};
  der.resize(size);
  return der;
}

TrustedAuthority::TrustedAuthority(const std::vector<BYTE>& der) : der_(der) {
  HCERTSTORE store = openRoot();
  if (!store) return;
  if (!der.empty())
    added_ = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                              CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
  CertCloseStore(store, 0);
}

TrustedAuthority::~TrustedAuthority() {
  if (!added_) return;
  HCERTSTORE store = openRoot();
  if (!store) return;
  PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der_.data(), static_cast<DWORD>(der_.size()));
  PCCERT_CONTEXT found =
      wanted ? CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr) : nullptr;
  if (found) CertDeleteCertificateFromStore(found);  // also frees found
  if (wanted) CertFreeCertificateContext(wanted);
  CertCloseStore(store, 0);
}

}  // namespace testsupport
