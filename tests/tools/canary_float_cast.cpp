// Must abort under UndefinedBehaviorSanitizer: a float converted to an int it does not fit in.
#include <cstdio>

int main(int argc, char**) {
    volatile float f = 3.0e9f * static_cast<float>(argc);
    int i = static_cast<int>(f);
    std::printf("%d\n", i);
    return 0;
}
