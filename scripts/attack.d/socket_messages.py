# SPDX-License-Identifier: MIT
# The malformed messages sent to a running instance, by kind; every block names a bait file so
# that an accepted one would show as an open of that file.
import struct

import channel

# How a message is sent: "send" it and wait for the listener to drop us; "halfclose" after it
# (the listener sees the end of the stream); "cut" (close at once); "block": a valid hello,
# its answer, then the block bytes, then optionally "halfclose" or "cut" as well.
_CAP = 64 * 1024


def _random_bytes(rng, bait):
    data = bytes(rng.randrange(256) for _ in range(rng.randrange(4, 300)))
    if data.startswith(channel.HELLO_MAGIC):
        data = b"X" + data
    return ("send", data)


def _wrong_magic(rng, bait):
    magic = rng.choice((b"QBXh", b"qbxh", b"HXBQ", b"QBXD", b"\0\0\0\0", b"QBX\0", b"BXHQ",
                        b"\xffQBX", b"QBY "))
    tail = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 64)))
    return ("send", magic + struct.pack("<H", len(tail)) + tail)


def _huge_length(rng, bait):
    pick = rng.randrange(5)
    if pick == 0:  # a token longer than any the listener takes, sent whole
        size = rng.choice((1025, 4096, 0xFFFF))
        return ("send", channel.HELLO_MAGIC + struct.pack("<H", size) + b"t" * size)
    if pick == 1:  # the same length, nothing after it
        return ("send", channel.HELLO_MAGIC + struct.pack("<H", 0xFFFF))
    length = rng.choice((0xFFFFFFFF, 0x80000000, _CAP + 1, 16 << 20))
    body = channel.drop_block([bait])
    if pick == 2:  # a block length past the cap, then more bytes than the cap
        return ("block", channel.hello(), channel.block_message(body, length) +
                b"\0" * (_CAP + 2048))
    if pick == 3:  # a huge block length and a small block
        return ("block", channel.hello(), channel.block_message(body, length))
    # A length that says less than the block holds: the rest is junk past the block.
    return ("block", channel.hello(), channel.block_message(body, 3) + body)


def _truncated(rng, bait):
    token = bytes(rng.randrange(33, 127) for _ in range(rng.randrange(0, 200)))
    whole = channel.hello(token)
    if rng.random() < 0.5:
        message = whole + channel.block_message(channel.drop_block([bait]))
    else:
        message = whole
    cut = message[:rng.randrange(1, len(message))]
    end = rng.choice(("halfclose", "cut"))
    if len(cut) >= len(whole):  # past the hello: the answer comes, the block stays short
        return ("block", whole, cut[len(whole):], end)
    return (end, cut)


def _bad_blocks(bait, missing):
    """Blocks that a strict check refuses, each naming a file that would then be opened."""
    long_name = b"/" + b"x/" * 2100 + bait.lstrip(b"/")
    return [
        channel.drop_block([bait], offset=0), channel.drop_block([bait], offset=9),
        channel.drop_block([bait], offset=0xFFFF), channel.drop_block([bait], final_nul=False),
        channel.drop_block([bait])[:-2],  # the name without its NUL
        channel.drop_block([bait, b""]), channel.drop_block([long_name]),
        channel.drop_block([missing], offset=6), channel.drop_block([bait])[:7],
        struct.pack("<Hhhh", 8, 0, 0, 0) + bait,  # no NUL at all
        channel.drop_block([bait]) + b"junk",  # bytes after the final NUL
    ]


def _bad_block(rng, bait, missing=None):
    block = rng.choice(_bad_blocks(bait, missing or bait + b".missing"))
    magic = rng.choice((channel.BLOCK_MAGIC, channel.BLOCK_MAGIC, b"QBXd", channel.HELLO_MAGIC))
    message = magic + struct.pack("<I", len(block)) + block
    return ("block", channel.hello(), message)


KINDS = {
    "random bytes": _random_bytes,
    "wrong magic": _wrong_magic,
    "huge lengths": _huge_length,
    "truncated": _truncated,
    "hello + bad block": _bad_block,
}
# Shares of the messages that are neither held open nor dribbled.
WEIGHTS = {"random bytes": 2, "wrong magic": 1, "huge lengths": 1, "truncated": 2,
           "hello + bad block": 2}


def make(kind, count, rng, bait):
    return [KINDS[kind](rng, bait) for _ in range(count)]


def dribble_message():
    """A hello whose token arrives a byte at a time, far slower than the listener waits."""
    return channel.hello(b"d" * 1000)
