#pragma once
// Blowfish in ECB mode over whole 8-byte blocks, with the key schedule made once per key.
// The diary's "Blow64" compatibility encoding and the security library's transfer file use it;
// on its own, ECB hides nothing that repeats, so neither relies on it for secrecy.
#include <QByteArray>
#include <memory>

namespace hal::crypto {

class BlowfishEcb {
public:
    // `key`: 1 to 56 bytes.
    explicit BlowfishEcb(const QByteArray& key);
    ~BlowfishEcb();
    BlowfishEcb(const BlowfishEcb&) = delete;
    BlowfishEcb& operator=(const BlowfishEcb&) = delete;

    const QByteArray& key() const { return m_key; }
    // `data` must be a whole number of blocks.
    QByteArray encrypt(const QByteArray& data) const;
    QByteArray decrypt(const QByteArray& data) const;

    static constexpr int BlockSize = 8;

private:
    QByteArray run(const QByteArray& data, bool encrypting) const;

    struct Schedule;
    QByteArray m_key;
    std::unique_ptr<Schedule> m_schedule;
};

}  // namespace hal::crypto
