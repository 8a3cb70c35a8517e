#include "render/swirls.h"

void swirlGrey() {}
void emberLayer() {}
void swirlBallCloud() {}
void swirlBallCloudRed() {}
void swirlBallMask3() {}
void swirlTexture00() {}
void swirlCloud() {}
