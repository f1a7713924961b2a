/*
 * Checks the save cipher from three sides: texts that go through CToolsAes and back, the same text
 * encrypted by the OpenSSL command-line tool, and malformed input that has to be turned down with
 * the right reason. The last test leaves the cipher out and pins Base64 alone. Nothing is shared
 * between the tests; the fixture header is used for its OpenSSL helper and includes.
 */
#include "economy/Base64.h"
#include "tests/economy/EconomyFixture.h"

namespace {

TEST(CToolsAesTest, TextsSurviveEncryptionWhateverTheirLength) {
    // Lengths around the 16-byte block, where PKCS#7 adds a whole block of padding.
    const std::string texts[] = {"{", std::string(15, 'a'), std::string(16, 'b'), std::string(17, 'c'),
                                 "{\"name\": \"读取到本地\"}"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::optional<std::string> encrypted = CToolsAes::AesEncrypt(text);
        ASSERT_TRUE(encrypted);
        EXPECT_EQ(encrypted->size() % 4, 0u);
        // Padding takes 1 to 16 bytes: 15 characters fill one block of 16, while 16 and 17 both
        // need 32.
        EXPECT_EQ(Base64::decode(*encrypted)->size(), (text.size() / 16 + 1) * 16);
        EXPECT_EQ(CToolsAes::AesDecrypt(*encrypted), text);
    }
}

// PKCS#7 could turn an empty text into one block of padding, but here empty means "no value" in
// both directions.
TEST(CToolsAesTest, EmptyTextGivesNone) {
    EXPECT_EQ(CToolsAes::AesEncrypt(""), std::nullopt);
    EXPECT_EQ(CToolsAes::AesDecrypt(""), std::nullopt);
}

TEST(CToolsAesTest, ReadsWhatTheOpenSslToolWrites) {
    const TempFolder folder;
    const std::string json = "{\n  \"userData\": {\n    \"recharge\": 10\n  }\n}";

    const std::optional<std::string> encrypted = runOpenSsl(folder, "-e", json);

    ASSERT_TRUE(encrypted);
    // With the same key and IV, CBC gives the same bytes each time, so the two results can be
    // compared directly.
    EXPECT_EQ(*encrypted, CToolsAes::AesEncrypt(json));
    EXPECT_EQ(CToolsAes::AesDecrypt(*encrypted), json);
}

TEST(CToolsAesTest, DecodingIsStrictBase64) {
    const std::string cipher = CToolsAes::AesEncrypt("{}").value();
    struct Case {
        std::string text;
        AesDecryptFailure failure;
    };
    const Case cases[] = {
        {cipher.substr(0, cipher.size() - 1), AesDecryptFailure::NotBase64},
        {cipher + "\n", AesDecryptFailure::NotBase64},
        {" " + cipher, AesDecryptFailure::NotBase64},
        {cipher.substr(0, 8) + "\n" + cipher.substr(8), AesDecryptFailure::NotBase64},
        {"AAAAAAAAAAAAAAAAAAAAA===", AesDecryptFailure::NotBase64},
        {"AA=AAAAAAAAAAAAAAAAAAAA=", AesDecryptFailure::NotBase64},
        {"AAAAAAAAAAAAAAAAAAAAAA-_", AesDecryptFailure::NotBase64},
        {"AAAA", AesDecryptFailure::NotDecryptable},
        // 16 bytes, a whole block whose padding comes out wrong.
        {"AAAAAAAAAAAAAAAAAAAAAA==", AesDecryptFailure::NotDecryptable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const AesDecryption decrypted = CToolsAes::decrypt(c.text);
        EXPECT_EQ(decrypted.text, std::nullopt);
        EXPECT_EQ(decrypted.failure, c.failure);
    }
}

TEST(CToolsAesTest, Base64MatchesTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="},
    };
    // Each pair is checked in both directions, so matching mistakes in encode and decode cannot
    // cancel out.
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64::encode(bytes), text);
        EXPECT_EQ(Base64::decode(text), bytes);
    }
}

} // namespace
