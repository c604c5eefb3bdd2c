// Writes a small valid SoundFont as the fuzz seed.

#include "instruments/Sf2Builder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    using B = tq::test::Sf2Builder;
    B b;
    b.samples.push_back(B::sine("low", 220.5, 2000, 57));
    b.samples.push_back(B::sine("high", 441, 2000, 69));
    // The two zones split the keys at 63/64 without gap or overlap. Each ends with the index of
    // its sample, 0 for low and 1 for high, so the order of the pushes above matters.
    b.instruments.push_back({"inst", {B::Zone{{B::gen(34, -3000), B::range(43, 0, 63), B::gen(54, 1), B::gen(53, 0)}},
                                      B::Zone{{B::range(43, 64, 127), B::gen(8, 9000), B::gen(54, 1), B::gen(53, 1)}}}});
    b.presets.push_back({"preset", 0, 0, {B::Zone{{B::gen(41, 0)}}}});
    const auto bytes = b.build();
    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr)
        return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes buffered bytes, so a late write error surfaces here as exit code 1.
    return std::fclose(f) == 0 ? 0 : 1;
}
