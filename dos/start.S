/* .COM start-up: CS=DS=ES=SS, IP=100h, the command tail at 80h. */
	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	/* The rest is 386 code: check the CPU with 8086 instructions first.
	   Try to set FLAGS bits 12-14: an 8086/186 reads bits 12-15 back set,
	   a 286 in real mode reads them clear, a 386 keeps bit 15 clear and
	   lets some of 12-14 change. */
	pushf				/* DOS's own flags, restored after the test */
	pushf
	pop	%ax
	or	$0x70, %ah
	push	%ax
	popf
	pushf
	pop	%ax
	popf
	and	$0xf0, %ah
	jz	old
	js	old

	movzwl	%sp, %esp
	cld
	/* DOS leaves .bss as it finds it. */
	mov	$__bss_start, %di
	mov	$__bss_size, %cx
	xor	%al, %al
	rep stosb

	/* Arguments in EAX, EDX (-mregparm=3). */
	calll	dos_args
	mov	$dos_argv, %edx
	calll	main
exit:
	mov	$0x4c, %ah		/* INT 21h AH=4Ch: exit, AL = status */
	int	$0x21

old:
	mov	$0x40, %ah		/* INT 21h AH=40h: write to handle 2 */
	mov	$2, %bx
	mov	$old_len, %cx
	mov	$old_msg, %dx
	int	$0x21
	mov	$1, %al
	jmp	exit

old_msg:	.ascii	"typra: needs a 386 or later\r\n"
	.set	old_len, . - old_msg
