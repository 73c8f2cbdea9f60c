// SPDX-License-Identifier: MIT
// The extraction benchmarks' archive of many small files: a python3 program that writes it
// (archive path, entry count).
#pragma once

// Deflated files of 1 to 4 KB of words, alternating between 100 directories.
inline const char* const kSmallFilesArchive = R"(
import sys, zipfile, random
random.seed(7)
words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(2, 9)))
         for _ in range(3000)]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(int(sys.argv[2])):
        size = random.randint(1024, 4096)
        text, n = [], 0
        while n < size:
            w = random.choice(words)
            text.append(w)
            n += len(w) + 1
        z.writestr('d%02d/f%06d.txt' % (i % 100, i), ' '.join(text)[:size])
)";
