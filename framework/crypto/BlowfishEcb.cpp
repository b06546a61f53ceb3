#include "crypto/BlowfishEcb.h"

// The block functions are the library's older interface; its envelope interface offers
// Blowfish only through the separately loaded legacy provider, which an installation may lack.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <stdexcept>

namespace hal::crypto {

struct BlowfishEcb::Schedule {
    BF_KEY key;
};

BlowfishEcb::BlowfishEcb(const QByteArray& key) : m_key(key), m_schedule(std::make_unique<Schedule>())
{
    if (key.isEmpty() || key.size() > 56)
        throw std::invalid_argument("Blowfish key must be 1 to 56 bytes");
    BF_set_key(&m_schedule->key, int(key.size()), reinterpret_cast<const unsigned char*>(key.constData()));
}

BlowfishEcb::~BlowfishEcb() = default;

QByteArray BlowfishEcb::encrypt(const QByteArray& data) const { return run(data, true); }
QByteArray BlowfishEcb::decrypt(const QByteArray& data) const { return run(data, false); }

QByteArray BlowfishEcb::run(const QByteArray& data, bool encrypting) const
{
    if (data.size() % BlockSize != 0)
        throw std::invalid_argument("Blowfish data must be whole blocks");
    QByteArray out(data.size(), '\0');
    for (qsizetype at = 0; at < data.size(); at += BlockSize)
        BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(data.constData() + at),
                       reinterpret_cast<unsigned char*>(out.data() + at), &m_schedule->key,
                       encrypting ? BF_ENCRYPT : BF_DECRYPT);
    return out;
}

}  // namespace hal::crypto
