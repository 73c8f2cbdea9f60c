// SPDX-License-Identifier: MIT
// The listing benchmarks' archive: a python3 program that writes it (archive path, entry count).
#pragma once

// Names of varied length spread over 1,000 directories, dates over 40 years, small sizes.
inline const char* const kVariedNamesArchive = R"(
import sys, zipfile, random
random.seed(5)
exts = ['.txt', '.C', '.doc', '', '.tar.gz', '.Html', '.jpeg']
words = ['file', 'Data', 'zz', 'Readme', 'a', 'photo_of_the_day', 'Q']
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for i in range(int(sys.argv[2])):
        name = 'dir%03d/%s%d%s' % (i % 1000, random.choice(words), random.randrange(10**7),
                                   random.choice(exts))
        info = zipfile.ZipInfo(name, (1980 + i % 40, 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                                      2 * (i % 30)))
        z.writestr(info, b'x' * (i % 7), compress_type=zipfile.ZIP_STORED)
)";
