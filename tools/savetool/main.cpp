// brawlora-save: encode and decode save text with a password, and show what a save file holds.
//
//   brawlora-save encode --password P      standard input -> encoded text on standard output
//   brawlora-save decode --password P      encoded text on standard input -> the text
//   brawlora-save show FILE [--password P] the save's JSON document (decoded first with P)
//
// Exit status 0 on success, 1 when the input cannot be read, decoded or shown (one line on
// standard error says why; nothing is printed as if it were the save), 2 for a wrong command line.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "game/savestorage/encoder.h"
#include "game/savestorage/serializers.h"
#include "game/savestorage/text_encoding.h"

using namespace game;

namespace {

constexpr const char* kUsage =
    "usage: brawlora-save encode --password P   (text on standard input)\n"
    "       brawlora-save decode --password P   (encoded text on standard input)\n"
    "       brawlora-save show FILE [--password P]\n";

struct Failure {
    std::string message;
};

std::string ReadStandardInput() {
    std::string bytes;
    char buffer[64 * 1024];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > kMaxSerializedBytes) throw Failure{"the input is larger than a save may be"};
    }
    return bytes;
}

std::string Decode(const std::string& text, const std::string& password) {
    try {
        return SaveGameSimpleEncoder().Decode(text, password);
    } catch (const SaveDecodeError&) {
        throw Failure{"cannot decode: wrong password or damaged input"};
    }
}

std::string Show(const std::string& file, const std::optional<std::string>& password) {
    const auto bytes = engine::ReadFile(file, kMaxSerializedBytes);
    if (!bytes) throw Failure{"cannot read " + file + " (missing, not a file, or too large)"};
    std::string text;
    try {
        text = TextEncoding::UTF8().ReadText(*bytes);
        if (password) {
            // An encoded save holds the encoder's text of the Base64 of the serialized bytes.
            std::string serialized;
            try {
                serialized = Base64Decode(Decode(text, *password));
            } catch (const SaveDecodeError&) {
                throw Failure{"cannot decode: wrong password or damaged input"};
            }
            text = TextEncoding::UTF8().ReadText(serialized);
        }
    } catch (const TextEncodingError&) {
        throw Failure{file + " is not a JSON save (it is not UTF-8 text)"};
    }
    if (!nlohmann::json::accept(text)) {
        const bool looksEncoded = !password && !text.empty() && text.find_first_of("{[\"") == std::string::npos;
        throw Failure{file + " is not a JSON save" + (looksEncoded ? " (it looks encoded: give --password)" : "")};
    }
    return text;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) throw Failure{};
    const std::string& command = args[0];
    std::optional<std::string> password, file;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--password" && i + 1 < args.size()) password = args[++i];
        else if (command == "show" && !file && args[i].rfind("--", 0) != 0) file = args[i];
        else throw Failure{};
    }
    if (command == "encode" || command == "decode") {
        if (!password) throw Failure{};
        const std::string input = ReadStandardInput();
        if (command == "encode") {
            if (!IsValidUtf8(input)) throw Failure{"the input is not UTF-8 text"};
            std::cout << SaveGameSimpleEncoder().Encode(input, *password) << '\n';
        } else {
            std::cout << Decode(input, *password);
        }
        return 0;
    }
    if (command == "show" && file) {
        std::cout << Show(*file, password) << '\n';
        return 0;
    }
    throw Failure{};
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const Failure& f) {
        if (f.message.empty()) {
            std::cerr << kUsage;
            return 2;
        }
        std::cerr << "brawlora-save: " << f.message << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "brawlora-save: " << e.what() << '\n';
        return 1;
    }
}
