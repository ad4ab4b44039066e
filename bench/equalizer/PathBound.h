#pragma once
// What the path's filters alone cost per input sample on this machine
// (BM_PathFiltersBound's loop, the median of a few timed rounds, measured
// once); 0 without AVX2. The engine benchmarks report their ratio to it.
double PathFiltersBoundSeconds();
