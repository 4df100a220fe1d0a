#!/usr/bin/env python3
"""Textbook Rijndael, byte by byte, written straight from the algorithm's
description (state matrix, SubBytes, ShiftRows, MixColumns, AddRoundKey and
the key expansion) with no tables beyond the S-box it computes itself.

It exists to give known answers for 24- and 32-byte blocks, which the
fast table-driven class in crypt/ is then tested against. It reproduces the
FIPS-197 examples first, so a mistake in it would show there.

    python3 rijndael_model.py
"""


def xtime(a):
    a <<= 1
    return (a ^ 0x11B) if a & 0x100 else a


def gmul(a, b):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a = xtime(a)
        b >>= 1
    return r


def make_sbox():
    sbox = []
    for a in range(256):
        inv = 0
        if a:
            inv = next(x for x in range(1, 256) if gmul(a, x) == 1)
        s = 0x63
        for bit in range(8):
            b = ((inv >> bit) ^ (inv >> ((bit + 4) % 8)) ^ (inv >> ((bit + 5) % 8))
                 ^ (inv >> ((bit + 6) % 8)) ^ (inv >> ((bit + 7) % 8))) & 1
            s ^= b << bit
        sbox.append(s)
    return sbox


SBOX = make_sbox()
SHIFTS = {4: (0, 1, 2, 3), 6: (0, 1, 2, 3), 8: (0, 1, 3, 4)}


def expand_key(key, nb):
    nk = len(key) // 4
    nr = max(nk, nb) + 6
    w = [list(key[4 * i:4 * i + 4]) for i in range(nk)]
    rcon = 1
    for i in range(nk, nb * (nr + 1)):
        t = list(w[i - 1])
        if i % nk == 0:
            t = t[1:] + t[:1]
            t = [SBOX[b] for b in t]
            t[0] ^= rcon
            rcon = xtime(rcon)
        elif nk > 6 and i % nk == 4:
            t = [SBOX[b] for b in t]
        w.append([a ^ b for a, b in zip(w[i - nk], t)])
    return w, nr


def encrypt(block, key):
    nb = len(block) // 4
    w, nr = expand_key(key, nb)
    # state[row][column]
    state = [[block[4 * c + r] for c in range(nb)] for r in range(4)]

    def add_round_key(rnd):
        for c in range(nb):
            for r in range(4):
                state[r][c] ^= w[rnd * nb + c][r]

    add_round_key(0)
    for rnd in range(1, nr + 1):
        for r in range(4):
            state[r] = [SBOX[b] for b in state[r]]
        for r in range(4):
            s = SHIFTS[nb][r]
            state[r] = state[r][s:] + state[r][:s]
        if rnd != nr:
            for c in range(nb):
                col = [state[r][c] for r in range(4)]
                for r in range(4):
                    state[r][c] = (gmul(col[r], 2) ^ gmul(col[(r + 1) % 4], 3)
                                   ^ col[(r + 2) % 4] ^ col[(r + 3) % 4])
        add_round_key(rnd)
    return bytes(state[r][c] for c in range(nb) for r in range(4))


def main():
    fips = [
        ("000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"),
        ("000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"),
        ("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"),
    ]
    for k, p, c in fips:
        assert encrypt(bytes.fromhex(p), bytes.fromhex(k)).hex() == c, (k, c)
    # pi digits as plain text, e digits as key, as in the classic tables.
    pt = bytes.fromhex("3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8")
    key = bytes.fromhex("2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe")
    for nb in (16, 24, 32):
        for nk in (16, 24, 32):
            print(nb, nk, encrypt(pt[:nb], key[:nk]).hex())


if __name__ == "__main__":
    main()
