// The precompiled header of the tests is built with this target.
int main()
{
    return 0;
}
