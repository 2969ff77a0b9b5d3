// Must abort under AddressSanitizer: a heap read one past the end of a block.
#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
    volatile int n = 8 + argc - 1;
    int* p = static_cast<int*>(std::malloc(sizeof(int) * n));
    for (int i = 0; i < n; ++i) p[i] = i;
    int v = p[n]; // one past the end
    std::printf("%d\n", v);
    std::free(p);
    return 0;
}
