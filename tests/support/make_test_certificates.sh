#!/bin/sh
# Writes a test authority (ca.pem) and a server certificate for 127.0.0.1 and localhost
# signed by it (server.pem, server.key) into the directory given. With a CRL address the
# server certificate names it as its revocation list, and the authority's empty list is
# written as ca.crl (DER) for a server to hand out there. Usage: DIR [CRL_URL]
set -eu
dir="$1"
crl_url="${2:-}"
mkdir -p "$dir"
cd "$dir"
[ -z "$crl_url" ] && [ -s server.pem ] && [ -s ca.pem ] && exit 0
rm -f ./*.pem ./*.key ./*.crl ./*.srl index.txt* crlnumber*
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj "/CN=Test Authority" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
{
  # Windows matches the host text against the DNS entries, OpenSSL an address against IP.
  echo "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost"
  echo "basicConstraints=CA:FALSE"
  echo "extendedKeyUsage=serverAuth"
  echo "keyUsage=critical,digitalSignature,keyEncipherment"
  [ -n "$crl_url" ] && echo "crlDistributionPoints=URI:$crl_url"
} > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 30 \
  -extfile server.ext 2>/dev/null
if [ -n "$crl_url" ]; then
  : > index.txt
  echo 01 > crlnumber
  printf '[ca]\ndefault_ca=test\n[test]\ndatabase=index.txt\ncrlnumber=crlnumber\ndefault_md=sha256\ndefault_crl_days=30\nprivate_key=ca.key\ncertificate=ca.pem\n' > ca.cnf
  openssl ca -config ca.cnf -gencrl -out ca.crl.pem 2>/dev/null
  openssl crl -in ca.crl.pem -outform DER -out ca.crl 2>/dev/null
fi
