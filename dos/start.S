/* .COM start-up: CS=DS=ES=SS, IP=100h, the command tail at 80h. */
	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	/* The rest is 386 code: check the CPU with 8086 instructions first.
	   FLAGS bits 12-15 stay set on an 8086/186 and clear on a 286 in
	   real mode; a 386 can change them. */
	pushf
	pop	%bx
	mov	%bx, %ax
	and	$0x0f, %ah
	push	%ax
	popf
	pushf
	pop	%ax
	and	$0xf0, %ah
	cmp	$0xf0, %ah
	je	old
	mov	%bx, %ax
	or	$0x70, %ah
	push	%ax
	popf
	pushf
	pop	%ax
	push	%bx
	popf
	test	$0x70, %ah
	jz	old

	movzwl	%sp, %esp
	cld
	/* DOS leaves .bss as it finds it. */
	mov	$__bss_start, %di
	mov	$__bss_end, %cx
	sub	%di, %cx
	xor	%al, %al
	rep stosb

	/* Arguments in EAX, EDX (-mregparm=3). */
	mov	$0x80, %eax
	calll	dosargs
	mov	$dosargv, %edx
	calll	main
	mov	$0x4c, %ah		/* INT 21h AH=4Ch: exit, AL = status */
	int	$0x21

old:
	mov	$0x40, %ah		/* INT 21h AH=40h: write to handle 2 */
	mov	$2, %bx
	mov	$oldlen, %cx
	mov	$oldmsg, %dx
	int	$0x21
	mov	$0x4c01, %ax
	int	$0x21

oldmsg:	.ascii	"typra: needs a 386 or later\r\n"
	.set	oldlen, . - oldmsg
