// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace {

// Makes a self-signed P-256 authority in memory and server certificates signed by it, and hands
// them out as PEM text, files or a TLS server context. NewCertificate fills in what both kinds
// share; the caller then sets the issuer, adds the extensions and signs last, because the
// signature covers all of that. The authority keeps its key and certificate, so Issue can be
// called repeatedly. OpenSSL objects sit in unique_ptrs with the matching free function, so they
// are released when Fail throws.
template <typename T, void (*Free)(T*)>
struct SFree {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, SFree<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, SFree<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, SFree<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, SFree<X509_EXTENSION, X509_EXTENSION_free>>;

// Adds the oldest entry of OpenSSL's error queue for this thread, and takes that entry off the
// queue.
[[noreturn]] void Fail(const std::string& what) {
    char text[256] = "";
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    throw std::runtime_error("test certificates: " + what + ": " + text);
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        Fail("key generation");
    }
    return key;
}

std::string ToPem(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO and has no terminating zero, so it is copied by length while the
    // BIO still exists.
    return std::string(data, static_cast<std::size_t>(length));
}

std::string CertificateToPem(X509* certificate) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) {
        Fail("certificate encoding");
    }
    return ToPem(bio.get());
}

std::string KeyToPem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    // Without a cipher and a passphrase the key is written unencrypted, so a server can load it
    // without asking.
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        Fail("key encoding");
    }
    return ToPem(bio.get());
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context lets OpenSSL work out values that depend on the certificates: "hash" comes from
    // the subject's public key, "keyid" from the issuer's key identifier. The public key and, for
    // "keyid", the issuer's extension must therefore be set already.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    // X509_add_ext stores a copy, so the ExtPtr still frees its own object; -1 appends at the end.
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) {
        Fail("extension " + value);
    }
}

// A certificate for `key` named `commonName`, not yet signed.
CertPtr NewCertificate(EVP_PKEY* key, const std::string& commonName, int validFromDays,
                       int validToDays) {
    // Shared by all authorities in the process, so no two certificates made in one run get the
    // same serial number.
    static std::atomic<long> serial{1};
    CertPtr certificate(X509_new());
    if (!certificate) {
        Fail("certificate");
    }
    X509* cert = certificate.get();
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial.fetch_add(1));
    const long day = 24L * 60 * 60;
    // The offset is in seconds from now: -1 day gives -86400, a start yesterday, and 30 days give
    // 2592000.
    X509_gmtime_adj(X509_getm_notBefore(cert), validFromDays * day);
    X509_gmtime_adj(X509_getm_notAfter(cert), validToDays * day);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return certificate;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Also catches a failed open, since the stream is then already in a failed state.
    if (!out.flush()) {
        throw std::runtime_error("test certificates: cannot write " + file.string());
    }
}

}  // namespace

struct CTestCertificateAuthority::SImpl {
    KeyPtr key;
    CertPtr certificate;
};

CTestCertificateAuthority::CTestCertificateAuthority(const std::string& commonName)
    : m_pImpl(std::make_unique<SImpl>()) {
    m_pImpl->key = NewKey();
    m_pImpl->certificate = NewCertificate(m_pImpl->key.get(), commonName, -1, 365);
    X509* cert = m_pImpl->certificate.get();
    // Issuer and subject are the same name, as a self-signed certificate needs.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Issue needs this extension: its "keyid" copies the identifier from here.
    AddExtension(cert, cert, NID_subject_key_identifier, "hash");
    if (X509_sign(cert, m_pImpl->key.get(), EVP_sha256()) == 0) {
        Fail("signing the authority");
    }
    m_strCertificatePem = CertificateToPem(cert);
}

// Defined here because destroying the unique_ptr needs the complete SImpl, which the header only
// declares.
CTestCertificateAuthority::~CTestCertificateAuthority() = default;

void CTestCertificateAuthority::WriteCertificate(const std::filesystem::path& file) const {
    WriteFile(file, m_strCertificatePem);
}

STestServerCertificate CTestCertificateAuthority::Issue(
    const SServerCertificateOptions& options) const {
    KeyPtr key = NewKey();
    const std::string commonName =
        options.dnsNames.empty() ? std::string("test server") : options.dnsNames.front();
    CertPtr certificate =
        NewCertificate(key.get(), commonName, options.nValidFromDays, options.nValidToDays);
    X509* cert = certificate.get();
    X509* issuer = m_pImpl->certificate.get();
    X509_set_issuer_name(cert, X509_get_subject_name(issuer));
    std::string alternativeNames;
    for (const std::string& name : options.dnsNames) {
        alternativeNames += (alternativeNames.empty() ? "DNS:" : ",DNS:") + name;
    }
    for (const std::string& address : options.ipAddresses) {
        alternativeNames += (alternativeNames.empty() ? "IP:" : ",IP:") + address;
    }
    if (!alternativeNames.empty()) {
        AddExtension(cert, issuer, NID_subject_alt_name, alternativeNames);
    }
    AddExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert, issuer, NID_authority_key_identifier, "keyid");
    // Signed with the authority's key, not the new one; the new key is only certified. X509_sign
    // returns the signature's size, so 0 means failure.
    if (X509_sign(cert, m_pImpl->key.get(), EVP_sha256()) == 0) {
        Fail("signing the server certificate");
    }
    return STestServerCertificate{CertificateToPem(cert), KeyToPem(key.get())};
}

void STestServerCertificate::Write(const std::filesystem::path& certificateFile,
                                   const std::filesystem::path& keyFile) const {
    WriteFile(certificateFile, strCertificatePem);
    WriteFile(keyFile, strKeyPem);
    std::filesystem::permissions(
        keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

SslContextPtr STestServerCertificate::MakeServerContext() const {
    SslContextPtr context(SSL_CTX_new(TLS_server_method()));
    if (!context) {
        Fail("server context");
    }
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // The memory BIOs read the strings in place without copying; the strings are members and
    // outlast them.
    BioPtr certBio(
        BIO_new_mem_buf(strCertificatePem.data(), static_cast<int>(strCertificatePem.size())));
    BioPtr keyBio(BIO_new_mem_buf(strKeyPem.data(), static_cast<int>(strKeyPem.size())));
    CertPtr cert(certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr) : nullptr);
    KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
    // The certificate goes in first, so that setting the key also checks that the two belong
    // together. The context takes its own references, and the local pointers can be freed on
    // return.
    if (!cert || !key || SSL_CTX_use_certificate(context.get(), cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1) {
        Fail("server context certificate");
    }
    return context;
}
