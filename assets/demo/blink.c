/*
 * blink.c - the Velmora demo program.
 *
 * Blinks an LED on P1.0 a few times, then runs a light chaser across the
 * eight pins of port 1, and starts over. Port 1 pins sink current, so an LED
 * wired from Vcc through a resistor to a pin lights when the pin is 0.
 *
 * There is no timer setup on purpose: the delay is a plain counting loop, so
 * the program runs on any 8051 straight out of reset. Its speed follows the
 * crystal; at 11.0592 MHz one delay_ms(1) is roughly a millisecond.
 */
#include <8051.h>

#define LED_ON  0
#define LED_OFF 1

/* Busy-wait for about ms milliseconds. As SDCC compiles it, one turn of the
 * inner loop takes 9 machine cycles, so 102 turns make about 1 ms on a
 * 12-clock core at 11.0592 MHz. volatile keeps the compiler from dropping it. */
static void delay_ms(unsigned int ms)
{
    volatile unsigned char i;

    while (ms--) {
        for (i = 0; i < 102; i++) {
        }
    }
}

/* Three slow blinks on P1.0, so the board shows that the new firmware runs. */
static void blink(void)
{
    unsigned char n;

    for (n = 0; n < 3; n++) {
        P1_0 = LED_ON;
        delay_ms(250);
        P1_0 = LED_OFF;
        delay_ms(250);
    }
}

/* One lit pin walks from P1.0 up to P1.7 and back down. */
static void chase(void)
{
    unsigned char pattern = 0x01;

    while (pattern) {                 /* up: 0x01, 0x02, ... 0x80 */
        P1 = (unsigned char)~pattern;
        delay_ms(80);
        pattern <<= 1;
    }
    for (pattern = 0x40; pattern; pattern >>= 1) {  /* back down: 0x40 ... 0x01 */
        P1 = (unsigned char)~pattern;
        delay_ms(80);
    }
    P1 = 0xFF;                        /* all off */
}

void main(void)
{
    P1 = 0xFF;

    for (;;) {
        blink();
        chase();
        delay_ms(500);
    }
}
