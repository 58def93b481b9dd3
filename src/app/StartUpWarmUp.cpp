#include "StartUpWarmUp.h"

#include "platform/db.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

// What a keyed connection does on its first page: an HMAC key derived with
// PBKDF2-HMAC-SHA512, AES-256-CBC and HMAC-SHA512. The values are thrown
// away; the algorithms fetched stay in the library's cache.
void prepareCipher()
{
    unsigned char key[32] = {}, salt[16] = {}, out[64];
    PKCS5_PBKDF2_HMAC("", 0, salt, sizeof salt, 2, EVP_sha512(), sizeof key, key);
    if (EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new()) {
        unsigned char iv[16] = {};
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, 0);
        EVP_CIPHER_CTX_free(ctx);
    }
    unsigned int length = 0;
    HMAC(EVP_sha512(), key, sizeof key, salt, sizeof salt, out, &length);
}

void prepareFonts(const std::shared_future<bool> &application, std::promise<void> &configured)
{
    // The configuration that Qt's font database loads first needs no
    // application object, so it overlaps the application's own set-up.
    FcInit();
    configured.set_value();
    if (!application.get())
        return;
    QFontDatabase::families();
}

} // namespace

StartUpWarmUp::StartUpWarmUp()
    : fonts_([this] { prepareFonts(applicationReady_, fontConfiguration_); }), cipher_([] {
          prepareCipher();
          platform::WarmUpEngine();
      })
{}

void StartUpWarmUp::WaitForFontConfiguration() const
{
    fontConfigured_.wait();
}

void StartUpWarmUp::ApplicationReady()
{
    if (!told_) {
        told_ = true;
        application_.set_value(true);
    }
}

void StartUpWarmUp::Finish()
{
    if (!told_) {
        told_ = true;
        application_.set_value(false);
    }
    if (cipher_.joinable())
        cipher_.join();
    if (fonts_.joinable())
        fonts_.join();
}

StartUpWarmUp::~StartUpWarmUp()
{
    Finish();
}
